/*
 * Copies a register's two tables from one open connection into another: into a new server intake
 * built in one transaction, or into a register file made from the empty template. Both paths end
 * in CopyRegisterRows. It refuses a target that is not empty and copies each table through one
 * prepared insert. It then carries the numbering on, and only after every table is written does it
 * read each one back from both sides and compare them. Every failure is a false return with *error
 * set.
 */
#include "data/RegisterCopy.h"

#include "data/DatabaseConnection.h"
#include "data/DatabaseTemplate.h"
#include "data/PartialFile.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vanteo {

namespace {

const QStringList CopiedTables = {QStringLiteral("学员管理"), QStringLiteral("manager")};

// Every row of the table in 编号 order, NULL kept apart from empty text: the given columns, or
// all of them (which *columns then names).
bool readTable(DatabaseConnection &connection, const QString &table, QList<QVariantList> *rows, QStringList *columns)
{
    QStringList selected;
    for (const QString &column : *columns)
        selected.append(DatabaseConnection::quoteName(column));
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    // With no columns given it selects *, so a first read learns the names and a second read with
    // those names picks the same columns, in the same order, from a table that may have more.
    if (!query.exec(QStringLiteral("select %1 from %2 order by \"编号\"")
                        .arg(selected.isEmpty() ? QStringLiteral("*") : selected.join(u", "), DatabaseConnection::quoteName(table))))
        return false;
    const QSqlRecord record = query.record();
    columns->clear();
    for (int i = 0; i < record.count(); ++i)
        columns->append(record.fieldName(i));
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = query.value(i);
            // Every non-NULL value becomes text, so the read-back comparison is text against text
            // and a NULL never equals an empty string.
            row.append(value.isNull() ? QVariant() : QVariant(value.toString()));
        }
        rows->append(row);
    }
    // A row loop that ended on an error, not at the last row, must not pass for a shorter table.
    return !query.lastError().isValid();
}

bool copyTable(DatabaseConnection &from, DatabaseConnection &to, const QString &table, QString *error)
{
    QList<QVariantList> rows;
    QStringList columns;
    if (!readTable(from, table, &rows, &columns)) {
        *error = QStringLiteral("读不出表「%1」").arg(table);
        return false;
    }
    QStringList quoted, placeholders;
    for (const QString &column : columns) {
        quoted.append(DatabaseConnection::quoteName(column));
        placeholders.append(QStringLiteral("?"));
    }
    QSqlQuery insert(to.database());
    // One statement serves the whole table, with one ? per column read; a column the target lacks
    // makes prepare fail before any row is written.
    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                            .arg(DatabaseConnection::quoteName(table), quoted.join(u", "), placeholders.join(u", ")))) {
        *error = QStringLiteral("表「%1」的栏目对不上：%2").arg(table, insert.lastError().text());
        return false;
    }
    for (const QVariantList &row : rows) {
        for (int i = 0; i < row.size(); ++i)
            insert.bindValue(i, row[i]);
        if (!insert.exec()) {
            *error = QStringLiteral("写不进表「%1」：%2").arg(table, insert.lastError().text());
            return false;
        }
    }
    // Numbering goes on after the higher of the source's own seed and the first value of the last
    // row read. A seed of 120 with a last row of 118 gives 120; an empty table keeps the seed
    // alone.
    const qint64 seed = std::max(from.identitySeed(table), rows.isEmpty() ? 0 : rows.last().first().toLongLong());
    if (!to.setIdentitySeed(table, seed)) {
        *error = QStringLiteral("表「%1」的编号接续不上").arg(table);
        return false;
    }
    return true;
}

bool sameTable(DatabaseConnection &from, DatabaseConnection &to, const QString &table, QString *error)
{
    // The copy may have columns an older original lacks; those of the original must match.
    QList<QVariantList> original, copy;
    QStringList columns;
    // columns is filled by the first read and reused by the second, and the two row lists must
    // then match in length, order and every cell.
    if (!readTable(from, table, &original, &columns) || !readTable(to, table, &copy, &columns) || original != copy) {
        *error = QStringLiteral("复制后读回的表「%1」与原来的不一致").arg(table);
        return false;
    }
    return true;
}

bool isEmpty(DatabaseConnection &connection, const QString &table)
{
    QSqlQuery query(connection.database());
    // A count that cannot be read counts as not empty, so the copy is refused.
    return query.exec(QStringLiteral("select count(*) from %1").arg(DatabaseConnection::quoteName(table))) && query.next()
        && query.value(0).toLongLong() == 0;
}

} // namespace

bool CopyRegisterRows(DatabaseConnection &from, DatabaseConnection &to, QString *error)
{
    // Every table is checked and written before any is compared.
    for (const QString &table : CopiedTables) {
        if (!isEmpty(to, table)) {
            *error = QStringLiteral("目标的表「%1」不是空的").arg(table);
            return false;
        }
        if (!copyTable(from, to, table, error))
            return false;
    }
    for (const QString &table : CopiedTables) {
        if (!sameTable(from, to, table, error))
            return false;
    }
    return true;
}

bool CopyIntoNewIntake(DatabaseConnection &from, const QString &target, QString *error, const AlsoInNewIntake &alsoInside)
{
    const RegisterAddress address = RegisterAddress::parse(target);
    // A valid address that is a file or names no intake gets its own message; an invalid one keeps
    // parse's reason.
    if (!address.isServer() || address.intake().isEmpty() || !address.isValid()) {
        *error = address.isValid() ? QStringLiteral("「%1」不是服务器上的年级").arg(target) : address.error();
        return false;
    }
    DatabaseConnection server;
    // Opened on the server part alone, since the intake does not exist yet.
    if (!server.open(RegisterAddress::parse(address.server()))) {
        *error = server.errorText();
        return false;
    }
    QSqlDatabase db = server.database();
    if (IntakeExists(db, address.intake())) {
        *error = QStringLiteral("服务器上已经有年级「%1」").arg(address.intake());
        return false;
    }
    // The intake and its rows appear together or not at all; a second copy to the same name at
    // the same moment fails on the schema that the first one made.
    bool done = server.beginTransaction() && server.execute(LedgerTablesLockStatement());
    for (const QString &statement : ServerRegisterStatements(address.intake(), false))
        done = done && server.execute(statement);
    // set_config with true holds only until this transaction ends, so the unqualified names in the
    // copy and in alsoInside reach the new schema; each step runs only if all before it succeeded.
    done = done && server.execute(QStringLiteral("select set_config('search_path', quote_ident(?), true)"), {address.intake()})
        && CopyRegisterRows(from, server, error) && (!alsoInside || alsoInside(server, error)) && server.commit();
    if (!done) {
        // A step that failed without a message of its own, such as a statement or the commit,
        // takes the connection's error text.
        if (error->isEmpty())
            *error = server.errorText();
        server.rollback();
    }
    return done;
}

bool WriteRegisterFileCopy(DatabaseConnection &from, const QString &path, QString *error)
{
    QFile file(path);
    const QByteArray empty = DatabaseTemplateBytes();
    if (!file.open(QIODevice::WriteOnly) || file.write(empty) != empty.size() || !file.flush()) {
        *error = QStringLiteral("写不了文件「%1」").arg(path);
        return false;
    }
    file.close();
    DatabaseConnection copy;
    // The template's manager rows are deleted inside the transaction, because CopyRegisterRows
    // refuses a target table that is not empty.
    const bool done = copy.open(path) && copy.beginTransaction() && copy.execute(QStringLiteral("delete from manager"))
        && CopyRegisterRows(from, copy, error) && copy.commit();
    if (!done && error->isEmpty())
        *error = copy.failureText();
    return done;
}

} // namespace vanteo
