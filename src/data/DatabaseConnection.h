#pragma once

#include "data/RegisterAddress.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>

class QSqlDatabase;
class QSqlError;

namespace vanteo {

class DatabaseEngine;

// One connection to one register: a register file, or an intake on a PostgreSQL server (what
// differs between the two lives in a DatabaseEngine). Failures come back as flags, never as exceptions; the
// callers decide what to tell the operator. Every value typed by the operator reaches a statement
// as a bound parameter.
class DatabaseConnection
{
public:
    DatabaseConnection();
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection &) = delete;
    DatabaseConnection &operator=(const DatabaseConnection &) = delete;

    // Opens the register (closing any earlier one): the file at path, or the server register a
    // postgresql:// address names. A file that does not exist is never created here, and a file
    // that is not a register database fails. So does a register that holds anything but its own
    // tables and index: refusal() then says what it holds. Objects of the file itself never run
    // functions with side effects (trusted_schema off). A server address without an intake
    // opens a connection to the server itself.
    bool open(const QString &path);
    bool open(const RegisterAddress &address);
    void close();
    bool isOpen() const;
    // The register file's path, or the server register's address as text.
    QString path() const { return m_address.text(); }
    const RegisterAddress &address() const { return m_address; }
    bool isServer() const { return m_address.isServer(); }
    // The message for the operator when the last open() turned the register down for what it
    // is or holds; empty otherwise (also when the file was missing or damaged).
    QString refusal() const { return m_refusal; }
    // What went wrong last, for the operator: the refusal, or the engine's own words.
    QString errorText() const;
    // Why the last statement, commit or rollback failed, for the operator: a full disk, a
    // read-only register, another program's lock, a lost server or a refused right said in
    // words, anything else as the engine's own words.
    QString failureText() const;
    // The same for a failure the engine reported elsewhere on this connection (its code and words).
    QString failureText(const QString &code, const QString &text) const;

    // A condition for statement text, true when the column matches the bound LIKE pattern the
    // same way on every engine: A–Z without case, nothing else folded, no escape character.
    QString likeCondition(const QString &column) const;
    // The last 编号 given out in the table, and setting it (copies keep their numbering).
    qint64 identitySeed(const QString &table) const;
    bool setIdentitySeed(const QString &table, qint64 seed);

    // What other connections changed: on a file a number that moves with each of their commits
    // (-1 when unknown or on a server); on a server, after listenForChanges(), the driver's
    // notification signal names the intake and table each time (see ChangeNotices.h).
    qint64 changeCounter() const;
    bool listenForChanges();

    // Writes a consistent copy of the open register file into the file at target, which must exist
    // and be empty: the copy reads through one read transaction, so writers of other connections
    // wait and their unfinished changes are left out.
    bool copyInto(const QString &target);

    // The files the engine keeps beside a database file while it changes it (journal, log and
    // shared index), as suffixes of the database file's name. A file whose name has one of these
    // beside it would be played back into that database as if it were its own.
    static QStringList sideFileSuffixes();
    // Those of the side files of path that exist now.
    static QStringList existingSideFiles(const QString &path);

    // Whether the register still answers on this connection (see RegisterLink); *why gets the
    // reason for the operator when it does not.
    bool reachesRegister(QString *why);

    // Runs one insert, update or delete; true when the engine ran it without error (also when it
    // matched no row).
    bool execute(const QString &statement, const QVariantList &values = {});

    bool beginTransaction();
    // Begins a transaction for a check followed by a write of the table: every other connection
    // doing the same, or writing the table, waits until it ends (a short wait: it is never held
    // while a clerk fills a form), readers go on.
    bool beginSerialWrite(const QString &table);
    // The same for a write that may wait long (an import): while another writer holds the table,
    // whileWaiting is called every fraction of a second; it returns false to give up waiting.
    bool beginSerialWrite(const QString &table, const std::function<bool()> &whileWaiting);
    bool commit();
    bool rollback();

    // The underlying Qt Sql connection, for the record set of this connection.
    QSqlDatabase database() const;

    // Puts a column or table name into statement text; only names from fixed lists may go here.
    static QString quoteName(const QString &name);
    // A Qt Sql connection name that no other connection of the program has; every connection,
    // record files' too, is named here.
    static QString newConnectionName();
    // A select of every row of a table in the order the rows were stored.
    QString wholeTableStatement(const QString &table) const;
    // The column, as statement text, that gives that order.
    QString storedOrderColumn() const;

private:
    QString m_connectionName;
    RegisterAddress m_address;
    std::unique_ptr<DatabaseEngine> m_engine;
    QString m_refusal;
    QString m_error;
    QString m_errorCode; // the engine's code of the last failure
    bool m_open = false;

    bool runStatements(const QStringList &statements);
    void noteFailure(const QSqlError &error);
    // That the register no longer answers: the server by its name, a file by its own.
    QString lostText() const;
};

} // namespace vanteo
