#include "data/DatabaseConnection.h"

#include "data/DatabaseEngine.h"
#include "data/PostgresEngine.h"
#include "data/SqliteEngine.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>


namespace vanteo {

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("vanteo-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

std::unique_ptr<DatabaseEngine> DatabaseEngine::forAddress(const RegisterAddress &address)
{
    if (address.isServer())
        return std::make_unique<PostgresEngine>();
    return std::make_unique<SqliteEngine>();
}

DatabaseConnection::DatabaseConnection() : m_connectionName(nextConnectionName()) {}

QString DatabaseConnection::newConnectionName()
{
    return nextConnectionName();
}

DatabaseConnection::~DatabaseConnection()
{
    close();
}

bool DatabaseConnection::open(const QString &path)
{
    return open(RegisterAddress::parse(path));
}

bool DatabaseConnection::open(const RegisterAddress &address)
{
    close();
    m_address = address;
    m_refusal.clear();
    m_error.clear();
    if (!address.isValid()) {
        m_error = address.error();
        return false;
    }
    m_engine = DatabaseEngine::forAddress(address);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(m_engine->driverName(), m_connectionName);
        m_open = m_engine->configure(db, address, &m_error) && db.open() && m_engine->prepare(db, address, &m_refusal);
        if (!m_open && m_error.isEmpty() && m_refusal.isEmpty() && db.lastError().isValid())
            m_error = db.lastError().text();
    }
    if (!m_open)
        close();
    return m_open;
}

QString DatabaseConnection::errorText() const
{
    if (!m_refusal.isEmpty())
        return m_refusal;
    if (m_address.isServer() && !m_open && !m_error.isEmpty())
        return QStringLiteral("连接不上服务器 %1：%2").arg(m_address.serverDisplayName(), m_error.trimmed());
    return m_error.trimmed();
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
    // A statement without values runs as it stands: a server prepares only queries, not
    // definitions or locks.
    if (values.isEmpty() ? query.exec(statement) : query.prepare(statement)) {
        for (const QVariant &value : values)
            query.addBindValue(value);
        if (values.isEmpty() || query.exec())
            return true;
    }
    m_error = query.lastError().text();
    return false;
}

bool DatabaseConnection::beginTransaction()
{
    if (!m_open)
        return false;
    QSqlDatabase db = database();
    if (db.transaction())
        return true;
    m_error = db.lastError().text();
    return false;
}

bool DatabaseConnection::beginSerialWrite(const QString &table)
{
    if (!m_open)
        return false;
    const QStringList statements = m_engine->serialWriteStatements(quoteName(table));
    for (int i = 0; i < statements.size(); ++i) {
        if (!execute(statements[i])) {
            if (i > 0) {
                const QString error = m_error;
                rollback();
                m_error = error;
            }
            return false;
        }
    }
    return true;
}

bool DatabaseConnection::commit()
{
    if (!m_open)
        return false;
    QSqlDatabase db = database();
    if (db.commit())
        return true;
    m_error = db.lastError().text();
    return false;
}

bool DatabaseConnection::rollback()
{
    if (!m_open)
        return false;
    QSqlDatabase db = database();
    if (db.rollback())
        return true;
    m_error = db.lastError().text();
    return false;
}

QString DatabaseConnection::likeCondition(const QString &column) const
{
    return m_engine ? m_engine->likeCondition(quoteName(column)) : QString();
}

qint64 DatabaseConnection::identitySeed(const QString &table) const
{
    if (!m_open)
        return 0;
    QSqlDatabase db = database();
    return m_engine->identitySeed(db, table);
}

bool DatabaseConnection::setIdentitySeed(const QString &table, qint64 seed)
{
    if (!m_open)
        return false;
    QSqlDatabase db = database();
    return m_engine->setIdentitySeed(db, table, seed);
}

bool DatabaseConnection::copyInto(const QString &target)
{
    return !isServer() && execute(QStringLiteral("vacuum into ?"), {target});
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

QString DatabaseConnection::wholeTableStatement(const QString &table) const
{
    return QStringLiteral("select * from %1 order by %2").arg(quoteName(table), storedOrderColumn());
}

QString DatabaseConnection::storedOrderColumn() const
{
    return m_engine ? m_engine->storedOrderColumn() : QStringLiteral("rowid");
}

qint64 DatabaseConnection::changeCounter() const
{
    if (!m_open)
        return -1;
    QSqlDatabase db = database();
    return m_engine->changeCounter(db);
}

bool DatabaseConnection::listenForChanges()
{
    if (!m_open)
        return false;
    QSqlDatabase db = database();
    return m_engine->listenForChanges(db, m_address);
}

} // namespace vanteo
