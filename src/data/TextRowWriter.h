#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <span>

class QSqlDatabase;

namespace vanteo {

// One insert (or update) statement prepared once and run for many rows, each value bound as
// text straight from a view: a bulk write costs no string or variant per value. Straight into
// SQLite where the connection is an SQLite one, otherwise through Qt Sql. An empty view is
// stored as empty text, never as NULL.
class TextRowWriter
{
public:
    virtual ~TextRowWriter() = default;
    // Runs the statement once with these values for its placeholders, in order; false when the
    // engine refuses the row (a value too long for its column, for example).
    virtual bool write(std::span<const QStringView> values) = 0;
    // The engine's code and words for the last refused row.
    const QString &errorCode() const { return m_errorCode; }
    const QString &errorText() const { return m_errorText; }

protected:
    QString m_errorCode;
    QString m_errorText;
};

// nullptr when the statement cannot be prepared.
std::unique_ptr<TextRowWriter> PrepareTextRowWriter(const QSqlDatabase &database, const QString &statement);

} // namespace vanteo
