#pragma once

#include <QString>
#include <QStringList>

namespace vanteo {

class DatabaseConnection;
class RecordSet;

// The operator accounts (table manager) of one register, through a window's own connection.
// User names compare exactly: letter case and blanks count.
class AccountStore
{
public:
    AccountStore(DatabaseConnection &connection, RecordSet &records);

    // Every user name in table order; empty when the table cannot be read.
    QStringList userNames();
    // The stored digest of the account; empty text when there is no such account.
    QString storedDigest(const QString &userName);
    bool exists(const QString &userName);

    bool add(const QString &userName, const QString &digest);
    bool changePassword(const QString &userName, const QString &digest);
    bool remove(const QString &userName);

private:
    DatabaseConnection &m_connection;
    RecordSet &m_records;
};

} // namespace vanteo
