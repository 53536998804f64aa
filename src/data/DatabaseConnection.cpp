/*
 * Wraps one named Qt Sql connection whose engine-specific behaviour comes from a DatabaseEngine
 * chosen by the address: PostgresEngine for a server, SqliteEngine otherwise. open resets the
 * error state, then configures, opens and prepares. Failures land in m_refusal, m_error and
 * m_errorCode, which errorText and failureText turn into text for the operator. Statement methods
 * check m_open first and record failures through noteFailure. Each object owns a connection name
 * from a process-wide counter and removes it on close or destruction.
 */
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
    // Atomic so that connections made on different threads still get distinct names; only
    // uniqueness matters, hence relaxed ordering.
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
    // Closing first removes any earlier registration under the same name, which addDatabase would
    // otherwise clash with.
    close();
    m_address = address;
    m_refusal.clear();
    m_error.clear();
    m_errorCode.clear();
    if (!address.isValid()) {
        m_error = address.error();
        return false;
    }
    // The engine stays set even if opening fails, so failureText can still classify error codes.
    m_engine = DatabaseEngine::forAddress(address);
    {
        // The handle lives in its own block so it is destroyed before close() calls
        // removeDatabase; Qt warns about a connection still in use otherwise.
        QSqlDatabase db = QSqlDatabase::addDatabase(m_engine->driverName(), m_connectionName);
        // Short-circuits: a failed configure skips db.open(), and only prepare can fill m_refusal.
        m_open = m_engine->configure(db, address, &m_error) && db.open() && m_engine->prepare(db, address, &m_refusal);
        // The driver's error is used only when neither step wrote a message of its own.
        if (!m_open && m_error.isEmpty() && m_refusal.isEmpty() && db.lastError().isValid())
            m_error = db.lastError().text();
    }
    if (!m_open)
        close();
    return m_open;
}

QString DatabaseConnection::failureText() const
{
    return failureText(m_errorCode, m_error);
}

QString DatabaseConnection::failureText(const QString &code, const QString &text) const
{
    // With no engine (never opened, or an invalid address), the generic error text is returned.
    if (!m_engine)
        return errorText();
    switch (m_engine->failureOf(code, text)) {
    case DatabaseEngine::Failure::DiskFull: return QStringLiteral("磁盘空间已满");
    case DatabaseEngine::Failure::ReadOnly: return QStringLiteral("登记册是只读的");
    case DatabaseEngine::Failure::Busy: return QStringLiteral("登记册正被其他程序使用");
    case DatabaseEngine::Failure::NoRight: return QStringLiteral("没有写入登记册的权限");
    case DatabaseEngine::Failure::ConnectionLost: return lostText();
    case DatabaseEngine::Failure::Other: break;
    }
    return QStringLiteral("数据库出错：%1").arg(text.trimmed());
}

QString DatabaseConnection::lostText() const
{
    return m_address.isServer() ? QStringLiteral("与服务器 %1 的连接断开了").arg(m_address.serverDisplayName())
                                : QStringLiteral("登记册「%1」读不到了").arg(m_address.displayName());
}

void DatabaseConnection::noteFailure(const QSqlError &error)
{
    m_error = error.text();
    m_errorCode = error.nativeErrorCode();
}

QString DatabaseConnection::errorText() const
{
    if (!m_refusal.isEmpty())
        return m_refusal;
    // A refusal takes precedence; a failed server connection is reported with the server's name.
    if (m_address.isServer() && !m_open && !m_error.isEmpty())
        return QStringLiteral("连接不上服务器 %1：%2").arg(m_address.serverDisplayName(), m_error.trimmed());
    return m_error.trimmed();
}

void DatabaseConnection::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    {
        // Passing false looks the connection up without reopening it; the block again ends the
        // handle before removal.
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
    // Failures from both prepare and exec end up here for failureText.
    noteFailure(query.lastError());
    return false;
}

bool DatabaseConnection::beginTransaction()
{
    if (!m_open)
        return false;
    QSqlDatabase db = database();
    if (db.transaction())
        return true;
    noteFailure(db.lastError());
    return false;
}

bool DatabaseConnection::beginSerialWrite(const QString &table)
{
    // -1 lets the lock wait as long as any statement of the connection would.
    return m_open && runStatements(m_engine->serialWriteStatements(quoteName(table), -1));
}

bool DatabaseConnection::beginSerialWrite(const QString &table, const std::function<bool()> &whileWaiting)
{
    if (!m_open)
        return false;
    // Short tries, so that the waiting side can say so and be stopped between them.
    constexpr int TryMilliseconds = 250;
    bool begun = false;
    do
        begun = runStatements(m_engine->serialWriteStatements(quoteName(table), TryMilliseconds));
    while (!begun && m_engine->isWaitTimeout(m_errorCode, m_error) && whileWaiting && whileWaiting());
    // The attempt's failure is saved because the statements that end the wait settings go through
    // execute, which may overwrite it.
    const QString error = m_error, code = m_errorCode;
    for (const QString &statement : m_engine->endOfWaitStatements())
        execute(statement);
    m_error = error;
    m_errorCode = code;
    return begun;
}

// Runs the statements that begin a transaction; when one fails, the transaction begun is ended
// and the failure kept.
bool DatabaseConnection::runStatements(const QStringList &statements)
{
    for (int i = 0; i < statements.size(); ++i) {
        if (!execute(statements[i])) {
            const QString error = m_error, code = m_errorCode;
            // A statement before "begin" may have failed: ending a transaction that is not there is harmless.
            rollback();
            m_error = error;
            m_errorCode = code;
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
    noteFailure(db.lastError());
    return false;
}

bool DatabaseConnection::rollback()
{
    if (!m_open)
        return false;
    QSqlDatabase db = database();
    if (db.rollback())
        return true;
    noteFailure(db.lastError());
    return false;
}

QString DatabaseConnection::likeCondition(const QString &column) const
{
    // Empty when no engine has been set.
    return m_engine ? m_engine->likeCondition(quoteName(column)) : QString();
}

qint64 DatabaseConnection::identitySeed(const QString &table) const
{
    // 0 when closed, the same value as "none given out".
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
    // Always false on a server; the target path is bound as a parameter.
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
    // Falls back to rowid ordering when no engine is set.
    return QStringLiteral("select * from %1 order by %2").arg(quoteName(table), storedOrderColumn());
}

QString DatabaseConnection::storedOrderColumn() const
{
    return m_engine ? m_engine->storedOrderColumn() : QStringLiteral("rowid");
}

qint64 DatabaseConnection::changeCounter() const
{
    // -1 when closed, the same as unknown.
    if (!m_open)
        return -1;
    QSqlDatabase db = database();
    return m_engine->changeCounter(db);
}

bool DatabaseConnection::reachesRegister(QString *why)
{
    if (!m_open) {
        *why = errorText();
        return false;
    }
    QSqlDatabase db = database();
    QString words;
    if (m_engine->reaches(db, m_address, &words))
        return true;
    *why = lostText();
    if (!words.isEmpty())
        *why += QStringLiteral("（%1）").arg(words);
    return false;
}

bool DatabaseConnection::listenForChanges()
{
    if (!m_open)
        return false;
    QSqlDatabase db = database();
    return m_engine->listenForChanges(db, m_address);
}

} // namespace vanteo
