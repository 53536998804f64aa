/*
 * Runs one prepared statement for many rows of text values, either through a QSqlQuery or straight
 * through SQLite's C API. The C API is used when the connection's driver hands out a raw sqlite3
 * handle. PrepareTextRowWriter picks the way and prepares the statement once. Each write binds one
 * row's values in placeholder order and runs the statement. On refusal, write records the engine's
 * code and message in the base class's fields. The SQLite writer owns its prepared statement and
 * finalizes it when destroyed.
 */
#include "data/TextRowWriter.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringEncoder>

#include <sqlite3.h>

#include <vector>

namespace vanteo {

namespace {

class QtSqlRowWriter : public TextRowWriter
{
public:
    explicit QtSqlRowWriter(const QSqlDatabase &database) : m_query(database) {}

    bool prepare(const QString &statement) { return m_query.prepare(statement); }

    bool write(std::span<const QStringView> values) override
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            m_query.bindValue(int(i), values[i].isEmpty() ? QStringLiteral("") : values[i].toString());
        if (m_query.exec())
            return true;
        // The driver's native code, so callers can read the same kind of code from either writer.
        m_errorCode = m_query.lastError().nativeErrorCode();
        m_errorText = m_query.lastError().text();
        return false;
    }

private:
    QSqlQuery m_query;
};

class SqliteRowWriter : public TextRowWriter
{
public:
    explicit SqliteRowWriter(sqlite3_stmt *statement) : m_statement(statement) {}
    ~SqliteRowWriter() override { sqlite3_finalize(m_statement); }

    bool write(std::span<const QStringView> values) override
    {
        // A row whose value count differs from the placeholder count is refused before any
        // binding. The error code and text are left as they were.
        if (int(values.size()) != sqlite3_bind_parameter_count(m_statement))
            return false;
        // The row's values as UTF-8, the register's own encoding, one after another in a buffer
        // kept from row to row: bound as UTF-16, SQLite would convert each value in a string of
        // its own.
        m_utf8.resize(0);
        // Each entry is the byte offset in m_utf8 just past one value. For example, the values
        // "ab" and "中" give ends 2 and 5.
        m_ends.clear();
        for (const QStringView value : values) {
            const qsizetype start = m_utf8.size();
            // Room is reserved for the encoder's worst case and then cut back to the bytes
            // actually written. The buffer may move while growing, so offsets, not pointers, are
            // kept until every value is encoded.
            m_utf8.resize(start + m_encoder.requiredSpace(value.size()));
            const char *end = m_encoder.appendToBuffer(m_utf8.data() + start, value);
            m_utf8.truncate(end - m_utf8.constData());
            m_ends.push_back(m_utf8.size());
        }
        qsizetype start = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Never a null pointer, which would bind NULL; the buffer outlives the step.
            if (sqlite3_bind_text(m_statement, int(i) + 1, m_utf8.constData() + start, int(m_ends[i] - start), SQLITE_STATIC)
                != SQLITE_OK) {
                // Resetting after a failed bind lets the next write start from a clean statement.
                sqlite3_reset(m_statement);
                return false;
            }
            start = m_ends[i];
        }
        const int result = sqlite3_step(m_statement);
        if (result != SQLITE_DONE) {
            sqlite3 *db = sqlite3_db_handle(m_statement);
            // The extended code is kept, whose low byte is SQLite's primary code.
            m_errorCode = QString::number(sqlite3_extended_errcode(db));
            m_errorText = QString::fromUtf8(sqlite3_errmsg(db));
        }
        // The statement is reset after every step, done or failed, so it can run again with the
        // next row.
        sqlite3_reset(m_statement);
        return result == SQLITE_DONE;
    }

private:
    sqlite3_stmt *m_statement;
    QStringEncoder m_encoder{QStringEncoder::Utf8, QStringEncoder::Flag::Stateless};
    QByteArray m_utf8;
    std::vector<qsizetype> m_ends;
};

} // namespace

std::unique_ptr<TextRowWriter> PrepareTextRowWriter(const QSqlDatabase &database, const QString &statement)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    // Any other driver, or an SQLite driver whose handle is not a raw sqlite3 pointer, goes
    // through Qt Sql.
    if (database.driverName() != u"QSQLITE" || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        auto writer = std::make_unique<QtSqlRowWriter>(database);
        if (!writer->prepare(statement))
            return nullptr;
        return writer;
    }
    // The variant holds the sqlite3 pointer itself. It is null when the connection is not open,
    // which makes preparing fail.
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_stmt *prepared = nullptr;
    // The length is given in bytes, hence the size times two. A statement that prepares to nothing
    // leaves prepared null and is treated as a failure.
    if (!db
        || sqlite3_prepare16_v2(db, statement.utf16(), int(statement.size() * sizeof(char16_t)), &prepared, nullptr) != SQLITE_OK
        || !prepared) {
        // Finalizing a null statement does nothing, so this one line covers every failed case.
        sqlite3_finalize(prepared);
        return nullptr;
    }
    return std::make_unique<SqliteRowWriter>(prepared);
}

} // namespace vanteo
