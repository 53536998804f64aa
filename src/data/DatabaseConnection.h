#pragma once

#include <QString>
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
    // never created here, and a file that is not a register database fails.
    bool open(const QString &path);
    void close();
    bool isOpen() const;
    QString path() const { return m_path; }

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
    bool m_open = false;
};

} // namespace vanteo
