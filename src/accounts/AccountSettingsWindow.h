#pragma once

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"

#include <QDialog>

#include <optional>

class QLineEdit;
class QPushButton;

namespace vanteo {

class ReportListModel;
class ReportListView;

// "用户登录设置窗口": lists, adds, re-passwords and deletes the operator accounts of the current
// register through a connection of its own. Stored digests are never shown.
class AccountSettingsWindow : public QDialog
{
    Q_OBJECT

public:
    AccountSettingsWindow(const QString &databasePath, QWidget *owner = nullptr);
    ~AccountSettingsWindow() override;

private:
    void loadAccounts();
    void rowPicked();
    void addAccount();
    void changePassword();
    void deleteAccount();
    // The user name of the selected row; nothing (and a message shown) when no row is selected.
    std::optional<QString> selectedUserName();

    DatabaseConnection m_connection;
    RecordSet m_records{m_connection};
    ReportListModel *m_model = nullptr;
    ReportListView *m_list = nullptr;
    QLineEdit *m_userNameBox = nullptr;
    QLineEdit *m_passwordBox = nullptr;
};

} // namespace vanteo
