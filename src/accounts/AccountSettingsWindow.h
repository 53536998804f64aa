#pragma once

#include "accounts/AccountStore.h"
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
// register through a connection of its own. Stored digests are never shown. Rows are acted on
// by their 编号, since a converted register may hold a user name twice; the last account and
// the account logged in are never deleted.
class AccountSettingsWindow : public QDialog
{
    Q_OBJECT

public:
    AccountSettingsWindow(const QString &databasePath, const LoggedInAccount &loggedIn, QWidget *owner = nullptr);
    ~AccountSettingsWindow() override;

private:
    void loadAccounts();
    void rowPicked();
    void addAccount();
    void changePassword();
    void deleteAccount();
    // The 编号 of the selected row; nothing (and a message shown) when no row is selected.
    std::optional<qint64> selectedAccount();
    // Shows why the account stays, when it does; false when removal was allowed.
    bool refuseRemoval(AccountStore::Removal removal);

    DatabaseConnection m_connection;
    RecordSet m_records{m_connection};
    // The account logged in, when it belongs to this register.
    std::optional<qint64> m_loggedInId;
    ReportListModel *m_model = nullptr;
    ReportListView *m_list = nullptr;
    QLineEdit *m_userNameBox = nullptr;
    QLineEdit *m_passwordBox = nullptr;
};

} // namespace vanteo
