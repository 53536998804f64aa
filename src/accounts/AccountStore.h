#pragma once

#include "accounts/AccountRights.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vanteo {

class DatabaseConnection;
class RecordSet;

// The account a session logged in with: the register it belongs to, its 编号 there, and the
// rights it logged in with (those of an operator unless the login said otherwise).
struct LoggedInAccount
{
    QString databasePath;
    qint64 id = 0;
    AccountRole role = AccountRole::Operator;

    // Its 编号 when databasePath names the same register file; nothing in any other register.
    std::optional<qint64> idIn(const QString &otherDatabasePath) const;
};

// The account a password opened, with the stored text it was checked against.
struct PasswordMatch
{
    qint64 id = 0;
    QString stored;
};

// The operator accounts (table manager) of one register, through a window's own connection.
// User names compare exactly: letter case and blanks count. A password is stored in 密码散列 in
// the strong form of PasswordHash; 密码 keeps the older digest only until that account's next
// login or password change.
class AccountStore
{
public:
    AccountStore(DatabaseConnection &connection, RecordSet &records);

    // Adds the columns the strong passwords and the lockout need to a register made before them,
    // leaving every row as it was. True when the table has them (also when nothing was needed).
    bool upgradeTable();

    // Every account in table order; empty when the table cannot be read.
    QList<Account> accounts();
    // Every user name once, in table order.
    QStringList userNames();
    bool exists(const QString &userName);
    // The first account of that name (in table order) that password opens; nothing when none does.
    std::optional<PasswordMatch> matchPassword(const QString &userName, const QString &password);
    // Whether password opens the account of that 编号.
    bool passwordMatches(qint64 id, const QString &password);
    // The role of the account of that 编号 in this register; an operator when it is not there.
    AccountRole role(qint64 id);

    // What of each account another desk may change (name, rights, stored password), by 编号, as
    // the list of a window shows them: a change of an account is refused once its version is no
    // longer the one shown. Failed logins do not count as a change.
    QHash<qint64, QString> versions();

    bool add(const QString &userName, const QString &passwordHash, AccountRole role);
    enum class Change { Done, ChangedElsewhere, Failed };
    // Stores a new password hash (the older digest goes) and ends any lockout, as long as the
    // account still has shownVersion (when given). Failed also when the account is no longer there.
    Change changePassword(qint64 id, const QString &passwordHash, const std::optional<QString> &shownVersion = {});
    // Replaces the older stored text a login matched by the strong form of the same password,
    // unless the account changed in between. True when it was replaced.
    bool upgradePassword(const PasswordMatch &match, const QString &passwordHash);

    // Lockout bookkeeping, kept per user name in the register so that every desk shares it.
    // Times are milliseconds since the epoch (UTC); 0 when the name is not locked.
    qint64 lockedUntil(const QString &userName);
    // Counts one more wrong password for the name; the count since its last login, or 0 when
    // nothing could be stored (no such name, or a register that cannot be written).
    int recordFailure(const QString &userName);
    void lockUntil(const QString &userName, qint64 until);
    // After a login: the count starts again and any lock ends.
    void clearFailures(const QString &userName);

    // Why an account may not be removed: the last account (nobody could log in any more), the
    // last administrator (nobody could manage the accounts) and the account logged in (in this
    // register) always stay.
    enum class Removal { Allowed, LastAccount, LastAdministrator, LoggedIn, ChangedElsewhere, Failed };
    // Whether the account may be removed; Failed when it cannot be read or is no longer there.
    Removal checkRemoval(qint64 id, std::optional<qint64> loggedInId);
    // Checks again and removes the account in one transaction, so that another window cannot
    // remove the other accounts in between; Allowed when it was removed. With shownVersion, only
    // while the account still has it.
    Removal remove(qint64 id, std::optional<qint64> loggedInId, const std::optional<QString> &shownVersion = {});

private:
    struct StoredPassword
    {
        qint64 id;
        QString stored;
    };
    QList<StoredPassword> storedPasswords(const QString &condition, const QVariant &value);
    // The versions of the accounts matching the condition on the bound value ("1 = ?" for all).
    QHash<qint64, QString> versionsWhere(const QString &condition, const QVariant &value);
    // Inside a transaction: whether the account still has the version shown (true when none was given).
    bool stillShown(qint64 id, const std::optional<QString> &shownVersion);

    DatabaseConnection &m_connection;
    RecordSet &m_records;
};

} // namespace vanteo
