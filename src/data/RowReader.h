#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <vector>

class QSqlDatabase;

namespace vanteo {

// The rows of a select, packed: all values in one text, m_ends holding where each value ends,
// row by row.
struct PackedRows
{
    QStringList fieldNames;
    QString text;
    std::vector<qsizetype> ends;
    int rowCount = 0;
};

// Decodes UTF-8 into out, which has room for length units; gives the end of what was written.
// Each broken sequence becomes one U+FFFD.
char16_t *DecodeUtf8(const unsigned char *in, qsizetype length, char16_t *out);

enum class SnapshotRead { Done, Failed, NotAvailable };

// Reads every row of a select straight from SQLite: several times faster than Qt Sql's cached
// result for a register of 100,000 trainees. NotAvailable when the connection is not an SQLite
// one, so that the caller reads through Qt Sql instead.
SnapshotRead ReadSqliteSnapshot(const QSqlDatabase &database, const QString &statement, const QVariantList &values,
                                PackedRows &rows);

// Every row of a select with its bound values: straight from SQLite where it can, otherwise
// through Qt Sql. False when the statement fails or a read breaks off.
bool ReadRows(const QSqlDatabase &database, const QString &statement, const QVariantList &values, PackedRows &rows);

} // namespace vanteo
