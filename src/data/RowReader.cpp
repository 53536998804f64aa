#include "data/RowReader.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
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

char16_t *DecodeUtf8(const unsigned char *in, qsizetype length, char16_t *out)
{
    const unsigned char *end = in + length;
    const auto continuation = [&](const unsigned char *at) { return at < end && (*at & 0xC0) == 0x80; };
    while (in < end) {
        const unsigned char lead = *in;
        if (lead < 0x80) {
            *out++ = lead;
            ++in;
            continue;
        }
        char32_t code = 0;
        int extra = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F, extra = 1, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F, extra = 2, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07, extra = 3, least = 0x10000;
        } else {
            *out++ = 0xFFFD;
            ++in;
            continue;
        }
        int taken = 0;
        while (taken < extra && continuation(in + 1 + taken)) {
            code = code << 6 | (in[1 + taken] & 0x3F);
            ++taken;
        }
        // Broken, over-long and out-of-range sequences become one replacement character.
        if (taken < extra || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            *out++ = 0xFFFD;
            in += 1 + taken;
            continue;
        }
        in += 1 + extra;
        if (code >= 0x10000) {
            code -= 0x10000;
            *out++ = char16_t(0xD800 + (code >> 10));
            *out++ = char16_t(0xDC00 + (code & 0x3FF));
        } else {
            *out++ = char16_t(code);
        }
    }
    return out;
}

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
    // Values are taken in the engine's own UTF-8 and decoded straight into the packed text:
    // asking the engine for UTF-16 costs it an allocation and a conversion per value.
    QString &text = rows.text;
    qsizetype used = 0;
    char16_t *out = nullptr;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int i = 0; i < fields; ++i) {
            const auto *bytes = sqlite3_column_text(prepared, i); // null for NULL
            const qsizetype length = bytes ? sqlite3_column_bytes(prepared, i) : 0;
            if (length > 0) {
                // UTF-8 never takes fewer bytes than UTF-16 takes units.
                if (used + length > text.size()) {
                    text.resize(std::max(2 * text.size(), used + length + 4096));
                    out = reinterpret_cast<char16_t *>(text.data());
                }
                used = DecodeUtf8(bytes, length, out + used) - out;
            }
            rows.ends.push_back(used);
        }
        ++rows.rowCount;
    }
    text.resize(used);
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
