#include "accounts/AccountStore.h"

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"

namespace vanteo {

namespace {
const QString ManagerTable = QStringLiteral("manager");
const QString UserNameField = QStringLiteral("用户名");
const QString DigestField = QStringLiteral("密码");
} // namespace

AccountStore::AccountStore(DatabaseConnection &connection, RecordSet &records)
    : m_connection(connection), m_records(records)
{
}

QStringList AccountStore::userNames()
{
    QStringList names;
    m_records.open(ManagerTable, RecordSet::Source::Table);
    for (m_records.moveFirst(); !m_records.atEnd(); m_records.moveNext())
        names.append(m_records.field(UserNameField));
    m_records.close();
    return names;
}

QString AccountStore::storedDigest(const QString &userName)
{
    m_records.open(QStringLiteral("select 密码 from manager where 用户名 = ?"), RecordSet::Source::Statement, {userName});
    const QString digest = m_records.field(DigestField);
    m_records.close();
    return digest;
}

bool AccountStore::exists(const QString &userName)
{
    return userNames().contains(userName);
}

bool AccountStore::add(const QString &userName, const QString &digest)
{
    return m_connection.execute(QStringLiteral("insert into manager (用户名, 密码) values (?, ?)"), {userName, digest});
}

bool AccountStore::changePassword(const QString &userName, const QString &digest)
{
    return m_connection.execute(QStringLiteral("update manager set 密码 = ? where 用户名 = ?"), {digest, userName});
}

bool AccountStore::remove(const QString &userName)
{
    return m_connection.execute(QStringLiteral("delete from manager where 用户名 = ?"), {userName});
}

} // namespace vanteo
