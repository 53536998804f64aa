#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class QSqlDatabase;

namespace vanteo {

// One connection to one register file. Failures come back as flags, never as exceptions; the
// callers decide what to tell the operator. Every value typed by the operator reaches a statement
// as a bound parameter.
class DatabaseConnection
{
public:
    DatabaseConnection();
    ~DatabaseConnection();
    DatabaseConnection(const DatabaseConnection &) = delete;
    DatabaseConnection &operator=(const DatabaseConnection &) = delete;

    // Opens the register file at path (closing any earlier one). A file that does not exist is
    // never created here, and a file that is not a register database fails. So does a register
    // that holds anything but its own tables and index: refusal() then says what it holds.
    // Objects of the file itself never run functions with side effects (trusted_schema off).
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }
    // The message for the operator when the last open() turned the file down for what it holds;
    // empty otherwise (also when the file was missing or damaged).
    QString refusal() const { return m_refusal; }

    // Writes a consistent copy of the open register into the file at target, which must exist
    // and be empty: the copy reads through one read transaction, so writers of other connections
    // wait and their unfinished changes are left out.
    bool copyInto(const QString &target);

    // The files the engine keeps beside a database file while it changes it (journal, log and
    // shared index), as suffixes of the database file's name. A file whose name has one of these
    // beside it would be played back into that database as if it were its own.
    static QStringList sideFileSuffixes();
    // Those of the side files of path that exist now.
    static QStringList existingSideFiles(const QString &path);

    // Runs one insert, update or delete; true when the engine ran it without error (also when it
    // matched no row).
    bool execute(const QString &statement, const QVariantList &values = {});

    bool beginTransaction();
    bool commit();
    bool rollback();

    // The underlying Qt Sql connection, for the record set of this connection.
    QSqlDatabase database() const;

    // Puts a column or table name into statement text; only names from fixed lists may go here.
    static QString quoteName(const QString &name);
    // A select of every row of a table in the order the rows were stored.
    static QString wholeTableStatement(const QString &table);

private:
    QString m_connectionName;
    QString m_path;
    QString m_refusal;
    bool m_open = false;
};

} // namespace vanteo
