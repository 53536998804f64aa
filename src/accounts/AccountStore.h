#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vanteo {

class DatabaseConnection;
class RecordSet;

// One row of table manager. A register converted from an old file may hold a user name twice,
// so an account is acted on by its 编号, never by its name.
struct Account
{
    qint64 id = 0;
    QString userName;
};

// The account a session logged in with: the register it belongs to and its 编号 there.
struct LoggedInAccount
{
    QString databasePath;
    qint64 id = 0;

    // Its 编号 when databasePath names the same register file; nothing in any other register.
    std::optional<qint64> idIn(const QString &otherDatabasePath) const;
};

// The operator accounts (table manager) of one register, through a window's own connection.
// User names compare exactly: letter case and blanks count.
class AccountStore
{
public:
    AccountStore(DatabaseConnection &connection, RecordSet &records);

    // Every account in table order; empty when the table cannot be read.
    QList<Account> accounts();
    // Every user name once, in table order.
    QStringList userNames();
    bool exists(const QString &userName);
    // The 编号 of the first account of that name whose stored digest is digest; nothing when no
    // account of that name has it.
    std::optional<qint64> findAccount(const QString &userName, const QString &digest);

    bool add(const QString &userName, const QString &digest);
    // False also when the account is no longer there.
    bool changePassword(qint64 id, const QString &digest);

    // Why an account may not be removed: the last account (nobody could log in any more) and
    // the account logged in (in this register) always stay.
    enum class Removal { Allowed, LastAccount, LoggedIn, Failed };
    // Whether the account may be removed; Failed when it cannot be read or is no longer there.
    Removal checkRemoval(qint64 id, std::optional<qint64> loggedInId);
    // Checks again and removes the account in one transaction, so that another window cannot
    // remove the other accounts in between; Allowed when it was removed.
    Removal remove(qint64 id, std::optional<qint64> loggedInId);

private:
    DatabaseConnection &m_connection;
    RecordSet &m_records;
};

} // namespace vanteo
