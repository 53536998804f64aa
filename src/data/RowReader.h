#pragma once

#include "data/SnapshotRows.h"

#include <QString>
#include <QVariantList>

#include <memory>

class QSqlDatabase;

namespace vanteo {

// Decodes UTF-8 into out, which has room for length units; gives the end of what was written.
// Each broken sequence becomes one U+FFFD.
char16_t *DecodeUtf8(const unsigned char *in, qsizetype length, char16_t *out);

// One select being read into a snapshot a number of rows at a time, so that the first rows can
// be shown before the rest are read. Straight from SQLite where the connection is an SQLite one
// (several times faster than Qt Sql's cached result), otherwise through Qt Sql.
class SnapshotReader
{
public:
    virtual ~SnapshotReader() = default;
    // Reads up to limit more rows; the snapshot's state becomes Done at the end and Failed
    // when the read breaks off (a read error must not pass for a shorter table).
    virtual void readRows(int limit) = 0;
    const std::shared_ptr<SnapshotRows> &rows() const { return m_rows; }

protected:
    std::shared_ptr<SnapshotRows> m_rows;
};

// Prepares the select with its bound values; nullptr when it cannot run.
std::unique_ptr<SnapshotReader> StartSnapshotRead(const QSqlDatabase &database, const QString &statement,
                                                  const QVariantList &values);

// Every row of a select with its bound values; nullptr when the statement fails or the read
// breaks off.
std::shared_ptr<SnapshotRows> ReadRows(const QSqlDatabase &database, const QString &statement, const QVariantList &values);

} // namespace vanteo
