/*
 * Reads and writes table manager through a connection and a record set that the caller owns; the
 * store holds only references to them. Each read opens the one shared record set and closes it
 * before returning. Writes that depend on an earlier read start a transaction or serial write and
 * read again inside it, and versionsWhere builds strings that reveal a row changed since it was
 * listed. Passwords are checked against 密码散列 when it is set, and otherwise against the older 密码
 * digest.
 */
#include "accounts/AccountStore.h"

#include "accounts/PasswordDigest.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlRecord>

#include <algorithm>

namespace vanteo {

namespace {

const QString IdField = QStringLiteral("编号");
const QString UserNameField = QStringLiteral("用户名");
const QString DigestField = QStringLiteral("密码");
const QString HashField = QStringLiteral("密码散列");
// Failed-login count and lock expiry: recordFailure and lockUntil write them, and a password
// change or clearFailures clears them.
const QString FailuresField = QStringLiteral("错误次数");
const QString LockedUntilField = QStringLiteral("锁定到期");

// The columns added to table manager after its first version, as resources/register-schema.sql
// defines them.
struct AddedColumn
{
    QString name;
    QString definition;
};

const QList<AddedColumn> &addedColumns()
{
    static const QList<AddedColumn> columns{
        {HashField, QStringLiteral("TEXT CHECK (length(\"密码散列\") <= 255)")},
        {FailuresField, QStringLiteral("INTEGER")},
        // Milliseconds: 64 bits on every engine (a server's INTEGER has 32).
        {LockedUntilField, QStringLiteral("BIGINT")},
    };
    return columns;
}

// The same file may be named by different paths (a relative part, a link).
QString fileIdentity(const QString &path)
{
    const QFileInfo file(path);
    const QString canonical = file.canonicalFilePath();
    // Only an existing file has a canonical path; otherwise the absolute paths are compared, so a
    // relative and a full path to the same name still match.
    return canonical.isEmpty() ? file.absoluteFilePath() : canonical;
}

const Account *findById(const QList<Account> &accounts, qint64 id)
{
    const auto found = std::find_if(accounts.begin(), accounts.end(), [id](const Account &account) { return account.id == id; });
    // The pointer points into the list passed in and is valid only while that list lives.
    return found == accounts.end() ? nullptr : &*found;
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

bool AccountStore::upgradeTable()
{
    if (!m_connection.isOpen())
        return false;
    // An empty record means table manager was not found.
    const QSqlRecord columns = m_connection.database().record(QStringLiteral("manager"));
    if (columns.isEmpty())
        return false;
    QList<AddedColumn> missing;
    for (const AddedColumn &column : addedColumns()) {
        if (!columns.contains(column.name))
            missing.append(column);
    }
    if (missing.isEmpty())
        return true;
    // All or nothing: a register half upgraded would pass the check above next time.
    if (!m_connection.beginTransaction())
        return false;
    for (const AddedColumn &column : missing) {
        // The name is quoted as an identifier; the definition is inserted as written in
        // addedColumns.
        if (!m_connection.execute(QStringLiteral("alter table manager add column %1 %2")
                                      .arg(DatabaseConnection::quoteName(column.name), column.definition))) {
            m_connection.rollback();
            return false;
        }
    }
    // A failed commit is rolled back too, leaving the table as it was.
    if (m_connection.commit())
        return true;
    m_connection.rollback();
    return false;
}

QList<Account> AccountStore::accounts()
{
    QList<Account> result;
    if (m_records.open(QStringLiteral("select 编号, 用户名, 权限 from manager order by 编号"), RecordSet::Source::Statement)) {
        for (; !m_records.atEnd(); m_records.moveNext())
            result.append({m_records.field(IdField).toLongLong(), m_records.field(UserNameField),
                           m_records.field(QStringLiteral("权限")).toInt()});
    }
    m_records.close();
    return result;
}

QStringList AccountStore::userNames()
{
    QStringList names;
    // A name held by several rows appears once, at the place of its lowest 编号.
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

QHash<qint64, QString> AccountStore::versionsWhere(const QString &condition, const QVariant &value)
{
    const bool upgraded = m_connection.database().record(QStringLiteral("manager")).contains(HashField);
    // Before the upgrade, the hash is read as null, so the same statement works on either table.
    const QString hash = upgraded ? HashField : QStringLiteral("null");
    QHash<qint64, QString> result;
    if (m_records.open(QStringLiteral("select 编号, 用户名, 权限, 密码, %1 from manager where %2 = ?").arg(hash, condition),
                       RecordSet::Source::Statement, {value})) {
        for (; !m_records.atEnd(); m_records.moveNext()) {
            QStringList parts;
            // The version joins 用户名, 权限, 密码 and 密码散列. Failed logins and locks touch only 错误次数 and
            // 锁定到期, so they never make a row look changed elsewhere.
            for (int field = 1; field < 5; ++field)
                parts.append(m_records.field(field));
            // A separator no name or digest holds.
            result.insert(m_records.field(0).toLongLong(), parts.join(QChar(0x1f)));
        }
    }
    m_records.close();
    return result;
}

QHash<qint64, QString> AccountStore::versions()
{
    // Condition "1" with value 1 gives "where 1 = ?", which every row passes.
    return versionsWhere(QStringLiteral("1"), 1);
}

bool AccountStore::stillShown(qint64 id, const std::optional<QString> &shownVersion)
{
    if (!shownVersion)
        return true;
    const QHash<qint64, QString> current = versionsWhere(IdField, id);
    // A row that is gone yields an empty string, so it counts as changed unless the recorded
    // version was empty too.
    return current.value(id) == *shownVersion;
}

QList<AccountStore::StoredPassword> AccountStore::storedPasswords(const QString &condition, const QVariant &value)
{
    // A register whose table could not be upgraded (a read-only file) still logs in with 密码.
    const bool upgraded = m_connection.database().record(QStringLiteral("manager")).contains(HashField);
    const QString hash = upgraded ? HashField : QStringLiteral("null");
    QList<StoredPassword> result;
    // The alias names the column 密码散列 even when it is selected as null, so field(HashField) works
    // on both tables.
    if (m_records.open(QStringLiteral("select 编号, 密码, %1 as 密码散列 from manager where %2 = ? order by 编号").arg(hash, condition),
                       RecordSet::Source::Statement, {value})) {
        for (; !m_records.atEnd(); m_records.moveNext()) {
            const QString strong = m_records.field(HashField);
            // A non-empty 密码散列 takes precedence; otherwise the old 密码 digest is what gets
            // compared.
            result.append({m_records.field(IdField).toLongLong(), strong.isEmpty() ? m_records.field(DigestField) : strong});
        }
    }
    m_records.close();
    return result;
}

std::optional<PasswordMatch> AccountStore::matchPassword(const QString &userName, const QString &password)
{
    // Rows sharing the user name are tried in 编号 order, and the first whose password matches wins;
    // its id and stored value are kept for upgradePassword.
    for (const StoredPassword &row : storedPasswords(UserNameField, userName)) {
        if (PasswordMatches(password, row.stored))
            return PasswordMatch{row.id, row.stored};
    }
    return std::nullopt;
}

bool AccountStore::passwordMatches(qint64 id, const QString &password)
{
    const QList<StoredPassword> rows = storedPasswords(IdField, id);
    return !rows.isEmpty() && PasswordMatches(password, rows.first().stored);
}

AccountRole AccountStore::role(qint64 id)
{
    const QList<Account> all = accounts();
    const Account *account = findById(all, id);
    // An 编号 that is not in the table is treated as an operator.
    return account ? RoleOf(*account, all) : AccountRole::Operator;
}

bool AccountStore::add(const QString &userName, const QString &passwordHash, AccountRole role)
{
    // Only the hash is stored; 密码, 错误次数 and 锁定到期 are left unset.
    return m_connection.execute(QStringLiteral("insert into manager (用户名, 密码散列, 权限) values (?, ?, ?)"),
                                {userName, passwordHash, StoredRights(role)});
}

AccountStore::Change AccountStore::changePassword(qint64 id, const QString &passwordHash, const std::optional<QString> &shownVersion)
{
    // An update that matches no row still succeeds; the row is looked for in the same transaction.
    if (!m_connection.beginSerialWrite(QStringLiteral("manager")))
        return Change::Failed;
    if (!findById(accounts(), id)) {
        m_connection.rollback();
        return Change::Failed;
    }
    if (!stillShown(id, shownVersion)) {
        m_connection.rollback();
        return Change::ChangedElsewhere;
    }
    // The new hash replaces any old digest, and the failure count and the lock are cleared with
    // it.
    if (m_connection.execute(QStringLiteral("update manager set 密码散列 = ?, 密码 = null, 错误次数 = null, 锁定到期 = null "
                                            "where 编号 = ?"),
                             {passwordHash, id})
        && m_connection.commit())
        return Change::Done;
    m_connection.rollback();
    return Change::Failed;
}

bool AccountStore::upgradePassword(const PasswordMatch &match, const QString &passwordHash)
{
    // Refused when there is no new hash, or when the stored value is already a hash.
    if (passwordHash.isEmpty() || IsPasswordHash(match.stored))
        return false;
    if (!m_connection.beginTransaction())
        return false;
    // Only while the row still holds what the login checked: a password changed at another desk
    // in the meantime stays.
    const QList<StoredPassword> rows = storedPasswords(IdField, match.id);
    // Written only when exactly one row holds that 编号 and it still stores the value the login
    // matched.
    if (rows.size() == 1 && rows.first().stored == match.stored
        && m_connection.execute(QStringLiteral("update manager set 密码散列 = ?, 密码 = null where 编号 = ?"), {passwordHash, match.id})
        && m_connection.commit())
        return true;
    m_connection.rollback();
    return false;
}

qint64 AccountStore::lockedUntil(const QString &userName)
{
    // Rows sharing the name are read together; the latest expiry counts, and a null or missing one
    // reads as 0.
    m_records.open(QStringLiteral("select max(锁定到期) as 锁定到期 from manager where 用户名 = ?"), RecordSet::Source::Statement,
                   {userName});
    const qint64 until = m_records.field(LockedUntilField).toLongLong();
    m_records.close();
    return until;
}

int AccountStore::recordFailure(const QString &userName)
{
    // Counted and read back in one transaction, so that two desks failing at once count twice.
    if (!m_connection.beginTransaction())
        return 0;
    // Every row with that name is counted up, and the highest count is returned; any failed step
    // returns 0.
    if (!m_connection.execute(QStringLiteral("update manager set 错误次数 = coalesce(错误次数, 0) + 1 where 用户名 = ?"), {userName})) {
        m_connection.rollback();
        return 0;
    }
    m_records.open(QStringLiteral("select max(错误次数) as 错误次数 from manager where 用户名 = ?"), RecordSet::Source::Statement,
                   {userName});
    const int failures = m_records.field(FailuresField).toInt();
    m_records.close();
    if (m_connection.commit())
        return failures;
    m_connection.rollback();
    return 0;
}

void AccountStore::lockUntil(const QString &userName, qint64 until)
{
    // Applies to every row with that name; whether the write succeeded is not reported.
    m_connection.execute(QStringLiteral("update manager set 锁定到期 = ? where 用户名 = ?"), {until, userName});
}

void AccountStore::clearFailures(const QString &userName)
{
    m_connection.execute(QStringLiteral("update manager set 错误次数 = null, 锁定到期 = null "
                                        "where 用户名 = ? and (错误次数 is not null or 锁定到期 is not null)"),
                         {userName});
}

AccountStore::Removal AccountStore::checkRemoval(qint64 id, std::optional<qint64> loggedInId)
{
    // Checked first, so the logged-in account is refused even before it is looked up.
    if (loggedInId == id)
        return Removal::LoggedIn;
    const QList<Account> all = accounts();
    const Account *account = findById(all, id);
    if (!account)
        return Removal::Failed;
    // With one account left, removal is refused as the last account before the role is considered.
    if (all.size() == 1)
        return Removal::LastAccount;
    // Example: admin and bob both hold 权限 0; admin is then the only administrator, so removing
    // admin gives LastAdministrator.
    if (RoleOf(*account, all) == AccountRole::Administrator && AdministratorCount(all) == 1)
        return Removal::LastAdministrator;
    return Removal::Allowed;
}

AccountStore::Removal AccountStore::remove(qint64 id, std::optional<qint64> loggedInId, const std::optional<QString> &shownVersion)
{
    if (!m_connection.beginSerialWrite(QStringLiteral("manager")))
        return Removal::Failed;
    Removal removal = checkRemoval(id, loggedInId);
    // Checked again inside the serial write, since another desk may have removed or changed rows
    // after the first check.
    if (removal == Removal::Allowed && !stillShown(id, shownVersion))
        removal = Removal::ChangedElsewhere;
    if (removal == Removal::Allowed
        && m_connection.execute(QStringLiteral("delete from manager where 编号 = ?"), {id})
        && m_connection.commit())
        return Removal::Allowed;
    m_connection.rollback();
    // A refusal is reported as itself; an allowed removal whose delete or commit failed becomes
    // Failed.
    return removal == Removal::Allowed ? Removal::Failed : removal;
}

} // namespace vanteo
