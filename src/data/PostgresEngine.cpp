#include "data/PostgresEngine.h"

#include "data/ChangeNotices.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace vanteo {

namespace {

// A value in libpq's key='value' form.
QString quotedValue(QString value)
{
    value.replace(u'\\', QStringLiteral("\\\\"));
    value.replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + value + u'\'';
}

// The identity sequence of the table bound to the statement's first value, in the intake's schema.
const QString TableSequence =
    QStringLiteral("pg_get_serial_sequence(quote_ident(current_schema()) || '.' || quote_ident(?), '编号')");

} // namespace

QString PostgresEngine::driverName() const
{
    return QStringLiteral("QPSQL");
}

bool PostgresEngine::configure(QSqlDatabase &db, const RegisterAddress &address, QString *error) const
{
    if (!QSqlDatabase::isDriverAvailable(driverName())) {
        *error = QStringLiteral("这台电脑上没有装 PostgreSQL 的数据库驱动（libqt6sql6-psql），不能打开服务器上的年级");
        return false;
    }
    QStringList options;
    bool timeoutGiven = false;
    for (const auto &[key, value] : address.connectionParameters()) {
        if (key == u"host")
            db.setHostName(value);
        else if (key == u"port")
            db.setPort(value.toInt());
        else if (key == u"dbname")
            db.setDatabaseName(value);
        else if (key == u"user")
            db.setUserName(value);
        else
            options.append(key + u'=' + quotedValue(value));
        timeoutGiven = timeoutGiven || key == u"connect_timeout";
    }
    if (!timeoutGiven)
        options.append(QStringLiteral("connect_timeout=%1").arg(ConnectTimeoutSeconds));
    options.append(QStringLiteral("application_name='vanteo'"));
    db.setConnectOptions(options.join(u';'));
    return true;
}

bool PostgresEngine::prepare(QSqlDatabase &db, const RegisterAddress &address, QString *refusal) const
{
    QSqlQuery query(db);
    // Texts travel as UTF-8 whatever the server's default; dates are never parsed by the server.
    if (!query.exec(QStringLiteral("set client_encoding to 'UTF8'")))
        return false;
    // Another desk's unfinished change makes a statement wait at most as long as a register
    // file's does, then fail, rather than hang the window.
    if (!query.exec(QStringLiteral("set lock_timeout to '5s'")))
        return false;
    if (address.intake().isEmpty())
        return true; // a connection to the server itself, to list or make intakes
    if (!IntakeExists(db, address.intake())) {
        *refusal = QStringLiteral("服务器 %1 上没有年级「%2」").arg(address.serverDisplayName(), address.intake());
        return false;
    }
    // The intake's schema alone: a table of the same name elsewhere never stands in for one of its own.
    query.prepare(QStringLiteral("select set_config('search_path', quote_ident(?), false)"));
    query.addBindValue(address.intake());
    return query.exec();
}

QString PostgresEngine::likeCondition(const QString &quotedColumn) const
{
    // As in a register file: only A–Z fold, and a backslash is an ordinary character.
    static const QString fold =
        QStringLiteral("translate(%1, 'abcdefghijklmnopqrstuvwxyz', 'ABCDEFGHIJKLMNOPQRSTUVWXYZ')");
    return QStringLiteral("%1 like %2 escape ''").arg(fold.arg(quotedColumn), fold.arg(QStringLiteral("?")));
}

qint64 PostgresEngine::changeCounter(QSqlDatabase &) const
{
    return -1;
}

bool PostgresEngine::listenForChanges(QSqlDatabase &db, const RegisterAddress &address) const
{
    if (address.intake().isEmpty() || !db.driver()->hasFeature(QSqlDriver::EventNotifications))
        return false;
    // An intake made before desks told each other gets its triggers now; when that is refused the
    // desk still listens, for the tables that have them.
    if (db.transaction()) {
        if (EnsureChangeNotices(db, address.intake()))
            db.commit();
        else
            db.rollback();
    }
    return db.driver()->subscribeToNotification(QString::fromLatin1(RegisterChangesChannel));
}

QString PostgresEngine::storedOrderColumn() const
{
    return QStringLiteral("\"编号\"");
}

qint64 PostgresEngine::identitySeed(QSqlDatabase &db, const QString &table) const
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select pg_sequence_last_value(%1::regclass)").arg(TableSequence));
    query.addBindValue(table);
    return query.exec() && query.next() ? query.value(0).toLongLong() : 0;
}

bool PostgresEngine::setIdentitySeed(QSqlDatabase &db, const QString &table, qint64 seed) const
{
    QSqlQuery query(db);
    // A seed of 0 means nothing given out yet: the next number is 1.
    if (!query.prepare(QStringLiteral("select setval(%1, greatest(?, 1), ? > 0)").arg(TableSequence)))
        return false;
    query.addBindValue(table);
    query.addBindValue(seed);
    query.addBindValue(seed);
    return query.exec();
}

QStringList PostgresEngine::serialWriteStatements(const QString &quotedTable, int waitMilliseconds) const
{
    // This mode conflicts with itself and with every other writer of the table, not with readers.
    const QString lock = QStringLiteral("lock table %1 in share row exclusive mode").arg(quotedTable);
    if (waitMilliseconds < 0)
        return {QStringLiteral("begin"), lock};
    // Local to the transaction: it ends with it, committed or rolled back.
    return {QStringLiteral("begin"), QStringLiteral("set local lock_timeout = %1").arg(waitMilliseconds), lock};
}

QStringList PostgresEngine::endOfWaitStatements() const
{
    return {};
}

bool PostgresEngine::isWaitTimeout(const QString &code, const QString &) const
{
    return code == u"55P03"; // lock_not_available
}

bool PostgresEngine::reaches(QSqlDatabase &db, const RegisterAddress &, QString *why) const
{
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("select 1")) && query.next())
        return true;
    *why = query.lastError().text().trimmed();
    return false;
}

DatabaseEngine::Failure PostgresEngine::failureOf(const QString &code, const QString &text) const
{
    if (code == u"53100")
        return Failure::DiskFull;
    if (code == u"25006")
        return Failure::ReadOnly;
    if (code == u"55P03" || code == u"40P01")
        return Failure::Busy;
    if (code == u"42501")
        return Failure::NoRight;
    // A connection that broke has no code of the server's: libpq says so in words.
    if (code.startsWith(u"08") || code.startsWith(u"57P") || code.isEmpty()
        && (text.contains(QStringLiteral("connection")) || text.contains(QStringLiteral("server closed"))))
        return Failure::ConnectionLost;
    return Failure::Other;
}

} // namespace vanteo
