#include "data/DatabaseConnection.h"

#include "data/RegisterObjects.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

namespace vanteo {

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("vanteo-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Sets up a fresh connection and checks what the file holds. Nothing here writes to the file.
bool prepareRegister(QSqlDatabase &db, QString *refusal)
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

} // namespace

DatabaseConnection::DatabaseConnection() : m_connectionName(nextConnectionName()) {}

DatabaseConnection::~DatabaseConnection()
{
    close();
}

bool DatabaseConnection::open(const QString &path)
{
    close();
    m_path = path;
    m_refusal.clear();
    // SQLite would create a missing file; a register file must already be there.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return false;

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(info.absoluteFilePath());
        // Other windows hold their own connections on the same file; wait for them instead of
        // failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        m_open = db.open() && prepareRegister(db, &m_refusal);
    }
    if (!m_open)
        close();
    return m_open;
}

void DatabaseConnection::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_open = false;
}

bool DatabaseConnection::isOpen() const
{
    return m_open;
}

QSqlDatabase DatabaseConnection::database() const
{
    if (!m_open)
        return {};
    return QSqlDatabase::database(m_connectionName, false);
}

bool DatabaseConnection::execute(const QString &statement, const QVariantList &values)
{
    if (!m_open)
        return false;
    QSqlQuery query(database());
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

bool DatabaseConnection::beginTransaction()
{
    return m_open && database().transaction();
}

bool DatabaseConnection::commit()
{
    return m_open && database().commit();
}

bool DatabaseConnection::rollback()
{
    return m_open && database().rollback();
}

bool DatabaseConnection::copyInto(const QString &target)
{
    return execute(QStringLiteral("vacuum into ?"), {target});
}

QStringList DatabaseConnection::sideFileSuffixes()
{
    return {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
}

QStringList DatabaseConnection::existingSideFiles(const QString &path)
{
    QStringList existing;
    for (const QString &suffix : sideFileSuffixes()) {
        if (QFileInfo::exists(path + suffix))
            existing.append(path + suffix);
    }
    return existing;
}

QString DatabaseConnection::quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString DatabaseConnection::wholeTableStatement(const QString &table)
{
    return QStringLiteral("select * from %1 order by rowid").arg(quoteName(table));
}

} // namespace vanteo
