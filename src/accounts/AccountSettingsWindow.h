#pragma once

#include "accounts/AccountStore.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"

#include <QDialog>
#include <QHash>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vanteo {

class RecordListModel;
class RecordListView;

// "用户登录设置窗口": lists, adds, re-passwords and deletes the operator accounts of the current
// register through a connection of its own. Stored passwords are never shown. Rows are acted on
// by their 编号, since a converted register may hold a user name twice; the last account, the
// last administrator and the account logged in are never deleted. An administrator manages every
// account; an operator sees only their own and changes only its password. Changing the password
// of the account logged in asks for its present one. While "admin" keeps the build's default
// password, an administrator is offered to change it.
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
    // Selects "admin" and puts the cursor in the password box, with the present password filled
    // in when it is the account logged in.
    void offerDefaultPasswordChange();
    bool isAdministrator() const { return m_role == AccountRole::Administrator; }
    // False, and the reason shown, for an operator.
    bool administratorOnly();
    // The 编号 of the selected row; nothing (and a message shown) when no row is selected.
    std::optional<qint64> selectedAccount();
    // Shows why the account stays, when it does; false when removal was allowed.
    bool refuseRemoval(AccountStore::Removal removal);

    DatabaseConnection m_connection;
    RecordSet m_records{m_connection};
    // The account logged in, when it belongs to this register.
    std::optional<qint64> m_loggedInId;
    // The version of each listed account when the list was filled (AccountStore::versions).
    QHash<qint64, QString> m_shownVersions;
    // The role of each listed account, shown in the 管理员 box when its row is selected.
    QHash<qint64, AccountRole> m_shownRoles;
    AccountRole m_role;
    RecordListModel *m_model = nullptr;
    RecordListView *m_list = nullptr;
    QLineEdit *m_userNameBox = nullptr;
    QLineEdit *m_passwordBox = nullptr;
    QLineEdit *m_oldPasswordBox = nullptr;
    QCheckBox *m_administratorBox = nullptr;
    QLabel *m_defaultPasswordNote = nullptr;
    QPushButton *m_defaultPasswordButton = nullptr;
};

} // namespace vanteo
