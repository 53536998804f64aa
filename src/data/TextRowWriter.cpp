#include "data/TextRowWriter.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>

#include <sqlite3.h>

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
        return m_query.exec();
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
        static const char16_t empty[] = u"";
        if (int(values.size()) != sqlite3_bind_parameter_count(m_statement))
            return false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // A null pointer would bind NULL; the views outlive the step, so nothing is copied.
            const char16_t *text = values[i].isEmpty() ? empty : values[i].utf16();
            if (sqlite3_bind_text16(m_statement, int(i) + 1, text, int(values[i].size() * sizeof(char16_t)), SQLITE_STATIC)
                != SQLITE_OK) {
                sqlite3_reset(m_statement);
                return false;
            }
        }
        const bool done = sqlite3_step(m_statement) == SQLITE_DONE;
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        return done;
    }

private:
    sqlite3_stmt *m_statement;
};

} // namespace

std::unique_ptr<TextRowWriter> PrepareTextRowWriter(const QSqlDatabase &database, const QString &statement)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (database.driverName() != u"QSQLITE" || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        auto writer = std::make_unique<QtSqlRowWriter>(database);
        if (!writer->prepare(statement))
            return nullptr;
        return writer;
    }
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    sqlite3_stmt *prepared = nullptr;
    if (!db
        || sqlite3_prepare16_v2(db, statement.utf16(), int(statement.size() * sizeof(char16_t)), &prepared, nullptr) != SQLITE_OK
        || !prepared) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    return std::make_unique<SqliteRowWriter>(prepared);
}

} // namespace vanteo
