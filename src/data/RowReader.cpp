#include "data/RowReader.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <memory>

namespace vanteo {

namespace {

struct StatementFinalizer
{
    void operator()(sqlite3_stmt *statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

bool bind(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(statement, index) == SQLITE_OK;
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, value.toDouble()) == SQLITE_OK;
    default: {
        const QString text = value.toString();
        return sqlite3_bind_text16(statement, index, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT)
            == SQLITE_OK;
    }
    }
}

// The portable way through Qt Sql, for engines without a faster reader.
bool readThroughQtSql(const QSqlDatabase &database, const QString &statement, const QVariantList &values, PackedRows &rows)
{
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec() || !query.isSelect())
        return false;
    const QSqlRecord record = query.record();
    const int fields = record.count();
    for (int i = 0; i < fields; ++i)
        rows.fieldNames.append(record.fieldName(i));
    while (query.next()) {
        for (int i = 0; i < fields; ++i) {
            rows.text.append(query.value(i).toString());
            rows.ends.push_back(rows.text.size());
        }
        ++rows.rowCount;
    }
    // A read error in the middle of the table must not pass for a shorter register.
    return !query.lastError().isValid();
}

} // namespace

SnapshotRead ReadSqliteSnapshot(const QSqlDatabase &database, const QString &statementText, const QVariantList &values,
                                PackedRows &rows)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (database.driverName() != u"QSQLITE" || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return SnapshotRead::NotAvailable;
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!db)
        return SnapshotRead::Failed;

    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare16_v2(db, statementText.utf16(), int(statementText.size() * sizeof(char16_t)), &prepared, nullptr)
        != SQLITE_OK)
        return SnapshotRead::Failed;
    const Statement statement(prepared);
    const int fields = sqlite3_column_count(prepared);
    if (!prepared || fields == 0 || sqlite3_bind_parameter_count(prepared) != values.size())
        return SnapshotRead::Failed;
    for (int i = 0; i < values.size(); ++i) {
        if (!bind(prepared, i + 1, values[i]))
            return SnapshotRead::Failed;
    }
    for (int i = 0; i < fields; ++i)
        rows.fieldNames.append(QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_name16(prepared, i))));

    int step;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int i = 0; i < fields; ++i) {
            if (sqlite3_column_type(prepared, i) != SQLITE_NULL) {
                const auto *chars = static_cast<const QChar *>(sqlite3_column_text16(prepared, i));
                rows.text.append(chars, sqlite3_column_bytes16(prepared, i) / qsizetype(sizeof(char16_t)));
            }
            rows.ends.push_back(rows.text.size());
        }
        ++rows.rowCount;
    }
    return step == SQLITE_DONE ? SnapshotRead::Done : SnapshotRead::Failed;
}

bool ReadRows(const QSqlDatabase &database, const QString &statement, const QVariantList &values, PackedRows &rows)
{
    const SnapshotRead read = ReadSqliteSnapshot(database, statement, values, rows);
    if (read == SnapshotRead::NotAvailable)
        return readThroughQtSql(database, statement, values, rows);
    return read == SnapshotRead::Done;
}

} // namespace vanteo
