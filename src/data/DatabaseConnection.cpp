#include "data/DatabaseConnection.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace vanteo {

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("vanteo-%1").arg(counter.fetchAndAddRelaxed(1));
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
        m_open = db.open();
        if (m_open) {
            // The engine reads nothing at open time; touching the schema tells a damaged or
            // foreign file apart now.
            QSqlQuery probe(db);
            m_open = probe.exec(QStringLiteral("select count(*) from sqlite_master"));
        }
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
