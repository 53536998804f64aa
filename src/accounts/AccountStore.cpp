#include "accounts/AccountStore.h"

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"

#include <QFileInfo>

#include <algorithm>

namespace vanteo {

namespace {

const QString IdField = QStringLiteral("编号");
const QString UserNameField = QStringLiteral("用户名");

// The same file may be named by different paths (a relative part, a link).
QString fileIdentity(const QString &path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

bool containsAccount(const QList<Account> &accounts, qint64 id)
{
    return std::any_of(accounts.begin(), accounts.end(), [id](const Account &account) { return account.id == id; });
}

} // namespace

std::optional<qint64> LoggedInAccount::idIn(const QString &otherDatabasePath) const
{
    if (databasePath.isEmpty() || fileIdentity(databasePath) != fileIdentity(otherDatabasePath))
        return std::nullopt;
    return id;
}

AccountStore::AccountStore(DatabaseConnection &connection, RecordSet &records)
    : m_connection(connection), m_records(records)
{
}

QList<Account> AccountStore::accounts()
{
    QList<Account> result;
    if (m_records.open(QStringLiteral("select 编号, 用户名 from manager order by 编号"), RecordSet::Source::Statement)) {
        for (; !m_records.atEnd(); m_records.moveNext())
            result.append({m_records.field(IdField).toLongLong(), m_records.field(UserNameField)});
    }
    m_records.close();
    return result;
}

QStringList AccountStore::userNames()
{
    QStringList names;
    for (const Account &account : accounts()) {
        if (!names.contains(account.userName))
            names.append(account.userName);
    }
    return names;
}

bool AccountStore::exists(const QString &userName)
{
    return userNames().contains(userName);
}

std::optional<qint64> AccountStore::findAccount(const QString &userName, const QString &digest)
{
    m_records.open(QStringLiteral("select 编号 from manager where 用户名 = ? and 密码 = ? order by 编号 limit 1"),
                   RecordSet::Source::Statement, {userName, digest});
    bool found = false;
    const qint64 id = m_records.field(IdField, &found).toLongLong();
    m_records.close();
    return found ? std::optional(id) : std::nullopt;
}

bool AccountStore::add(const QString &userName, const QString &digest)
{
    return m_connection.execute(QStringLiteral("insert into manager (用户名, 密码) values (?, ?)"), {userName, digest});
}

bool AccountStore::changePassword(qint64 id, const QString &digest)
{
    // An update that matches no row still succeeds; the row is looked for in the same transaction.
    if (!m_connection.beginTransaction())
        return false;
    if (containsAccount(accounts(), id)
        && m_connection.execute(QStringLiteral("update manager set 密码 = ? where 编号 = ?"), {digest, id})
        && m_connection.commit())
        return true;
    m_connection.rollback();
    return false;
}

AccountStore::Removal AccountStore::checkRemoval(qint64 id, std::optional<qint64> loggedInId)
{
    if (loggedInId == id)
        return Removal::LoggedIn;
    const QList<Account> all = accounts();
    if (!containsAccount(all, id))
        return Removal::Failed;
    return all.size() > 1 ? Removal::Allowed : Removal::LastAccount;
}

AccountStore::Removal AccountStore::remove(qint64 id, std::optional<qint64> loggedInId)
{
    if (!m_connection.beginTransaction())
        return Removal::Failed;
    const Removal removal = checkRemoval(id, loggedInId);
    if (removal == Removal::Allowed
        && m_connection.execute(QStringLiteral("delete from manager where 编号 = ?"), {id})
        && m_connection.commit())
        return Removal::Allowed;
    m_connection.rollback();
    return removal == Removal::Allowed ? Removal::Failed : removal;
}

} // namespace vanteo
