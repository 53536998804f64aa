#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace vanteo {

class DatabaseConnection;
class RegisterAddress;

// The intakes of a school's database on a server: each is one schema holding the register's two
// tables, laid out as resources/server-register-schema.sql writes down.

// The statements that make the intake's schema and tables (with the template's two accounts
// when withAccounts), for a connection to the server in one transaction.
QStringList ServerRegisterStatements(const QString &intake, bool withAccounts);
// The layout as SQL text, the intake written as :intake (what resources/ keeps).
QString ServerRegisterSchemaText();

bool IntakeExists(QSqlDatabase &db, const QString &intake);

// The ledger on a server. Each intake keeps its entries in two tables of its schema, "财务收入"
// and "财务支出", with the fields and widths of the entry files (text widths count GBK bytes, cut
// before writing; the column sizes only guard); "序号" gives the entries' order. The type lists
// are the school's, shared by all its intakes as the run directory's type files are shared by
// its register files: schema "账目类型", tables "收入类型" and "支出类型".
inline constexpr int LedgerTypeWidth = 20;
inline constexpr int LedgerTimeWidth = 20;
inline constexpr int LedgerRemarkWidth = 50;
QString LedgerTypeSchema();
// The tables of one side: the entry table ("财务收入"), and the type table with its column.
struct ServerLedgerTables
{
    QString entryTable, typeColumn, amountColumn, timeColumn, typeTable, typeValueColumn;
};
const ServerLedgerTables &ServerIncomeTables();
const ServerLedgerTables &ServerExpenseTables();
// Makes whatever of the ledger's tables is missing: the entry tables in the schema (quoted, or
// the connection's own schema when empty) and the shared type tables. Intakes made before the
// ledger moved onto the server get them when their ledger is first used.
QStringList ServerLedgerStatements(const QString &quotedSchema);
// Run first in a transaction that makes ledger tables: two desks making the shared type tables
// at once would otherwise collide.
QString LedgerTablesLockStatement();

// The school's servers as the settings file lists them: section [服务器], keys 地址1 … 地址9, each
// a libpq URI without intake (no password: libpq finds it in ~/.pgpass or PGPASSWORD).
QStringList SchoolServers();
inline constexpr int MaxSchoolServers = 9;

// The intakes of every school server, server by server in name order. A server that does not
// answer within a few seconds is left out and, when unreachable is given, added to it.
QList<RegisterAddress> SchoolIntakes(QStringList *unreachable = nullptr);

// The intakes on the server that serverText addresses, in name order. False, with the reason for
// the operator in *error, when the server does not answer or refuses within a few seconds.
bool ListIntakes(const QString &serverText, QStringList *intakes, QString *error);

// Makes an intake on the server that connection (opened on the server, without an intake)
// reaches, in one transaction. False when it exists or the server refuses; *error says which.
bool CreateIntake(DatabaseConnection &connection, const QString &intake, bool withAccounts, QString *error);

} // namespace vanteo
