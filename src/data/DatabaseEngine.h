#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QSqlDatabase;

namespace vanteo {

class RegisterAddress;

// What differs between the engines a register can live in: how a connection is set up and checked,
// and the few pieces of statement text that are not the same everywhere. Everything else is
// common SQL run through DatabaseConnection.
class DatabaseEngine
{
public:
    virtual ~DatabaseEngine() = default;
    static std::unique_ptr<DatabaseEngine> forAddress(const RegisterAddress &address);

    // The Qt Sql driver.
    virtual QString driverName() const = 0;
    // Settings of the connection before it opens. Returns false, with the message for the
    // operator in *error, when the address cannot be used.
    virtual bool configure(QSqlDatabase &db, const RegisterAddress &address, QString *error) const = 0;
    // After the connection opened: session settings, and a check that the address names a
    // register. *refusal says why, when the register is turned down for what it is or holds.
    virtual bool prepare(QSqlDatabase &db, const RegisterAddress &address, QString *refusal) const = 0;

    // A condition that is true when the column matches the bound pattern with % and _, letters
    // A–Z compared without case and nothing else folded, and no escape character.
    virtual QString likeCondition(const QString &quotedColumn) const = 0;
    // The column that gives a table's rows in the order they were stored.
    virtual QString storedOrderColumn() const = 0;
    // The last identity given out for the table's 编号 (0 when none), and setting it, so that a
    // copied register hands out the same numbers next.
    virtual qint64 identitySeed(QSqlDatabase &db, const QString &table) const = 0;
    virtual bool setIdentitySeed(QSqlDatabase &db, const QString &table, qint64 seed) const = 0;
    // Changes that other connections commit. A file gives a number that moves whenever one did
    // (-1 when it cannot be read); a server gives -1 and notifies instead, once the connection
    // listens (listenForChanges, false when it cannot).
    virtual qint64 changeCounter(QSqlDatabase &db) const = 0;
    virtual bool listenForChanges(QSqlDatabase &db, const RegisterAddress &address) const = 0;
    // The statements that begin a transaction writing the table in which every other writer of
    // the table waits its turn, while readers go on. waitMilliseconds bounds how long they wait
    // for another writer (then they fail as isWaitTimeout() says); -1 waits as long as any
    // statement of the connection does.
    virtual QStringList serialWriteStatements(const QString &quotedTable, int waitMilliseconds) const = 0;
    // The statements that end a bounded wait's settings, run after the attempt whatever became of it.
    virtual QStringList endOfWaitStatements() const = 0;
    // Whether the failure of a statement (its engine code and text) is a wait for another
    // connection that ran out.
    virtual bool isWaitTimeout(const QString &code, const QString &text) const = 0;

    // Whether the open connection still reaches its register: the server answers, the file is
    // still where it was (a share may go away). *why gets the engine's words when not.
    virtual bool reaches(QSqlDatabase &db, const RegisterAddress &address, QString *why) const = 0;

    // What kind of failure a statement's engine code and text tell of.
    enum class Failure { DiskFull, ReadOnly, Busy, ConnectionLost, NoRight, Other };
    virtual Failure failureOf(const QString &code, const QString &text) const = 0;
};

} // namespace vanteo
