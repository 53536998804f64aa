#include "data/RowReader.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include "data/Conversions.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vanteo {

namespace {

// Inlined where the rows are read: most values are a few characters, and a call per value
// was a tenth of decoding them.
[[gnu::always_inline]] inline char16_t *decodeUtf8(const unsigned char *in, qsizetype length, char16_t *out)
{
    const unsigned char *end = in + length;
    const auto continuation = [&](const unsigned char *at) { return at < end && (*at & 0xC0) == 0x80; };
    while (in < end) {
        // Digits, dates and amounts, most of a register, are plain ASCII: eight bytes at a time.
        while (end - in >= 8) {
            quint64 eight;
            std::memcpy(&eight, in, sizeof eight);
            if (eight & 0x8080808080808080ULL)
                break;
#ifdef __SSE2__
            // Widened in one step; the compiler does not do it on its own.
            const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(in));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
#else
            for (int k = 0; k < 8; ++k)
                out[k] = in[k];
#endif
            in += 8;
            out += 8;
        }
        // Short ASCII values and the ASCII before other text, byte by byte.
        while (in < end && *in < 0x80)
            *out++ = *in++;
        if (in == end)
            break;
        // Chinese text is runs of three-byte sequences: well-formed ones are decoded in one step
        // each, the rest below.
        while (end - in >= 3 && (in[0] & 0xF0) == 0xE0 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
            const auto code = char16_t((in[0] & 0x0F) << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F));
            if (code < 0x800 || (code >= 0xD800 && code <= 0xDFFF))
                break;
            *out++ = code;
            in += 3;
        }
        if (in == end || *in < 0x80)
            continue;
        const unsigned char lead = *in;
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
class QtSqlReader : public SnapshotReader
{
public:
    explicit QtSqlReader(const QSqlDatabase &database) : m_query(database) { m_query.setForwardOnly(true); }

    bool start(const QString &statement, const QVariantList &values)
    {
        if (!m_query.prepare(statement))
            return false;
        for (const QVariant &value : values)
            m_query.addBindValue(value);
        if (!m_query.exec() || !m_query.isSelect())
            return false;
        const QSqlRecord record = m_query.record();
        QStringList names;
        for (int i = 0; i < record.count(); ++i)
            names.append(record.fieldName(i));
        m_rows = std::make_shared<SnapshotRows>(names);
        return true;
    }

    void readRows(int limit) override
    {
        SnapshotRows &rows = *m_rows;
        const int fields = rows.fieldCount();
        QStringList texts;
        for (int n = 0; n < limit && !rows.isFinished(); ++n) {
            if (!m_query.next()) {
                // A read error in the middle of the table must not pass for a shorter register.
                rows.setState(m_query.lastError().isValid() ? SnapshotRows::State::Failed : SnapshotRows::State::Done);
                m_query.finish();
                return;
            }
            texts.clear();
            qsizetype room = 0;
            for (int i = 0; i < fields; ++i) {
                texts.append(m_query.value(i).toString());
                room += texts.last().size();
            }
            rows.beginRow(room);
            for (const QString &text : std::as_const(texts))
                rows.appendValue(text);
            rows.endRow();
            // A server's driver holds the whole result and knows its size: a set read to its
            // last row is finished now, not at one more read later.
            if (m_query.size() >= 0 && rows.rowCount() >= m_query.size()) {
                rows.setState(SnapshotRows::State::Done);
                m_query.finish();
                return;
            }
        }
    }

private:
    QSqlQuery m_query;
};

class SqliteReader : public SnapshotReader
{
public:
    explicit SqliteReader(sqlite3_stmt *statement) : m_statement(statement)
    {
        const int fields = sqlite3_column_count(statement);
        QStringList names;
        for (int i = 0; i < fields; ++i)
            names.append(QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_name16(statement, i))));
        m_rows = std::make_shared<SnapshotRows>(names);
        m_values.resize(std::size_t(fields));
    }

    void readRows(int limit) override
    {
        SnapshotRows &rows = *m_rows;
        sqlite3_stmt *statement = m_statement.get();
        const int fields = rows.fieldCount();
        // Each value is taken whole (sqlite3_column_value) and then read without the engine's
        // per-call checks: a quarter less time than asking for its text and length apart. Such
        // a value may only be read with the connection's mutex held; a connection opened
        // without mutexes has none, and then this costs nothing.
        sqlite3_mutex *mutex = sqlite3_db_mutex(sqlite3_db_handle(statement));
        sqlite3_mutex_enter(mutex);
        const auto release = qScopeGuard([mutex] { sqlite3_mutex_leave(mutex); });
        // Held in a local: the engine's calls in between could, as far as the compiler knows,
        // change the member, which it would then read again for every value.
        std::pair<const unsigned char *, qsizetype> *values = m_values.data();
        for (int n = 0; n < limit && !rows.isFinished(); ++n) {
            const int step = sqlite3_step(statement);
            if (step != SQLITE_ROW) {
                rows.setState(step == SQLITE_DONE ? SnapshotRows::State::Done : SnapshotRows::State::Failed);
                // Done with the statement: it holds no read lock while the list is shown.
                m_statement.reset();
                return;
            }
            // Values are taken in the engine's own UTF-8 and decoded straight into the
            // snapshot: asking the engine for UTF-16 costs it an allocation and a conversion
            // per value. UTF-8 never takes fewer bytes than UTF-16 takes units.
            qsizetype room = 0;
            for (int i = 0; i < fields; ++i) {
                sqlite3_value *value = sqlite3_column_value(statement, i);
                const auto *bytes = sqlite3_value_text(value); // null for NULL
                const qsizetype length = bytes ? sqlite3_value_bytes(value) : 0;
                values[i] = {bytes, length};
                room += length;
            }
            char16_t *out = rows.beginRow(room);
            for (int i = 0; i < fields; ++i) {
                out = decodeUtf8(values[i].first, values[i].second, out);
                rows.endValue(out);
            }
            rows.endRow();
        }
    }

private:
    Statement m_statement;
    std::vector<std::pair<const unsigned char *, qsizetype>> m_values;
};

} // namespace

char16_t *DecodeUtf8(const unsigned char *in, qsizetype length, char16_t *out)
{
    return decodeUtf8(in, length, out);
}

std::unique_ptr<SnapshotReader> StartSnapshotRead(const QSqlDatabase &database, const QString &statementText,
                                                  const QVariantList &values)
{
    const QVariant handle = database.driver() ? database.driver()->handle() : QVariant();
    if (database.driverName() != u"QSQLITE" || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        auto reader = std::make_unique<QtSqlReader>(database);
        if (!reader->start(statementText, values))
            return nullptr;
        return reader;
    }
    sqlite3 *db = *static_cast<sqlite3 *const *>(handle.constData());
    if (!db)
        return nullptr;

    sqlite3_stmt *prepared = nullptr;
    if (sqlite3_prepare16_v2(db, statementText.utf16(), int(statementText.size() * sizeof(char16_t)), &prepared, nullptr)
        != SQLITE_OK)
        return nullptr;
    Statement statement(prepared);
    if (!prepared || sqlite3_column_count(prepared) == 0 || sqlite3_bind_parameter_count(prepared) != values.size())
        return nullptr;
    for (int i = 0; i < values.size(); ++i) {
        if (!bind(prepared, i + 1, values[i]))
            return nullptr;
    }
    return std::make_unique<SqliteReader>(statement.release());
}

std::shared_ptr<SnapshotRows> ReadRows(const QSqlDatabase &database, const QString &statement, const QVariantList &values)
{
    const std::unique_ptr<SnapshotReader> reader = StartSnapshotRead(database, statement, values);
    if (!reader)
        return nullptr;
    while (!reader->rows()->isFinished())
        reader->readRows(std::numeric_limits<int>::max());
    return reader->rows()->state() == SnapshotRows::State::Done ? reader->rows() : nullptr;
}

} // namespace vanteo
