#include "data/SqliteEngine.h"

#include "data/RegisterAddress.h"
#include "data/RegisterObjects.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace vanteo {

namespace {

// How long a statement waits for another connection's write before it fails.
constexpr int BusyTimeoutMilliseconds = 5000;

// SQLite's primary result code (the low byte of an extended one).
int primaryCode(const QString &code)
{
    return code.toInt() & 0xff;
}

} // namespace

QString SqliteEngine::driverName() const
{
    return QStringLiteral("QSQLITE");
}

bool SqliteEngine::configure(QSqlDatabase &db, const RegisterAddress &address, QString *) const
{
    // SQLite would create a missing file; a register file must already be there.
    const QFileInfo info(address.filePath());
    if (!info.exists() || !info.isFile())
        return false;
    db.setDatabaseName(info.absoluteFilePath());
    // Other windows hold their own connections on the same file; wait for them instead of
    // failing at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMilliseconds));
    return true;
}

// Nothing here writes to the file.
bool SqliteEngine::prepare(QSqlDatabase &db, const RegisterAddress &, QString *refusal) const
{
    QSqlQuery query(db);
    // Only functions without side effects may run from the file's own definitions (checks,
    // defaults, indexes), whatever the file declares.
    if (!query.exec(QStringLiteral("pragma trusted_schema = off")))
        return false;
    // The engine reads nothing at open time; reading the schema tells a damaged or foreign file
    // apart now.
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("select type, name, tbl_name, sql from sqlite_master order by rowid")))
        return false;
    QList<SchemaObject> objects;
    while (query.next())
        objects.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(), query.value(3).toString()});
    if (query.lastError().isValid())
        return false;
    if (const std::optional<QString> refused = RefusedRegisterObjects(objects)) {
        *refusal = *refused;
        return false;
    }
    return true;
}

QString SqliteEngine::likeCondition(const QString &quotedColumn) const
{
    // SQLite's own LIKE already folds A–Z only and has no escape character.
    return QStringLiteral("%1 like ?").arg(quotedColumn);
}

qint64 SqliteEngine::changeCounter(QSqlDatabase &db) const
{
    // Moves with every commit of another connection, this process's too; never with our own.
    QSqlQuery query(db);
    return query.exec(QStringLiteral("PRAGMA data_version")) && query.next() ? query.value(0).toLongLong() : -1;
}

bool SqliteEngine::listenForChanges(QSqlDatabase &, const RegisterAddress &) const
{
    return false; // a file has no one to tell: its readers look at changeCounter
}

QString SqliteEngine::storedOrderColumn() const
{
    return QStringLiteral("rowid");
}

qint64 SqliteEngine::identitySeed(QSqlDatabase &db, const QString &table) const
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select seq from sqlite_sequence where name = ?"));
    query.addBindValue(table);
    return query.exec() && query.next() ? query.value(0).toLongLong() : 0;
}

bool SqliteEngine::setIdentitySeed(QSqlDatabase &db, const QString &table, qint64 seed) const
{
    QSqlQuery remove(db);
    QSqlQuery insert(db);
    if (!remove.prepare(QStringLiteral("delete from sqlite_sequence where name = ?"))
        || !insert.prepare(QStringLiteral("insert into sqlite_sequence (name, seq) values (?, ?)")))
        return false;
    remove.addBindValue(table);
    insert.addBindValue(table);
    insert.addBindValue(seed);
    return remove.exec() && insert.exec();
}

QStringList SqliteEngine::serialWriteStatements(const QString &, int waitMilliseconds) const
{
    // The write lock taken at the start: a deferred transaction that read first could not take
    // it later once another connection wrote, and would fail instead of waiting.
    if (waitMilliseconds < 0)
        return {QStringLiteral("begin immediate")};
    return {QStringLiteral("pragma busy_timeout = %1").arg(waitMilliseconds), QStringLiteral("begin immediate")};
}

QStringList SqliteEngine::endOfWaitStatements() const
{
    return {QStringLiteral("pragma busy_timeout = %1").arg(BusyTimeoutMilliseconds)};
}

bool SqliteEngine::isWaitTimeout(const QString &code, const QString &) const
{
    const int primary = primaryCode(code);
    return primary == 5 || primary == 6; // SQLITE_BUSY, SQLITE_LOCKED
}

bool SqliteEngine::reaches(QSqlDatabase &db, const RegisterAddress &address, QString *why) const
{
    if (!QFileInfo::exists(address.filePath())) {
        *why = QStringLiteral("文件不见了（所在的共享文件夹可能断开了）");
        return false;
    }
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("select count(*) from sqlite_master")) && query.next())
        return true;
    *why = query.lastError().text().trimmed();
    return false;
}

DatabaseEngine::Failure SqliteEngine::failureOf(const QString &code, const QString &text) const
{
    switch (primaryCode(code)) {
    case 5: case 6: return Failure::Busy;        // SQLITE_BUSY, SQLITE_LOCKED
    case 8: return Failure::ReadOnly;            // SQLITE_READONLY
    case 13: return Failure::DiskFull;           // SQLITE_FULL
    case 3: return Failure::NoRight;             // SQLITE_PERM
    default: break;
    }
    // A journal that cannot grow on a full disk is reported as an I/O error by some systems.
    return text.contains(QStringLiteral("disk is full")) ? Failure::DiskFull : Failure::Other;
}

} // namespace vanteo
