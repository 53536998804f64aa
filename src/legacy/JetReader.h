#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace vanteo {

// A column the old register must have, found by its name: engine column numbers have gaps where
// a column was once deleted.
struct JetColumnSpec
{
    enum class Type { Text, Long };
    QString name;
    Type type;
};

struct JetTableSpec
{
    QString name;
    QList<JetColumnSpec> columns;
};

// The rows of one table, each with its values in the order of the layout's columns: an invalid
// QVariant for NULL, a QString (never a null one) for text, a qint64 for a long integer.
struct JetTable
{
    QString name;
    QList<QVariantList> rows;
    // The last AutoNumber value the engine handed out, as its table definition keeps it; -1 when
    // it cannot be read.
    qint64 lastAutoNumber = -1;
};

// Reads whole tables of a Jet 4 file with libmdb. A table or column that is missing, a column of
// another type or of no layout at all, and a row that cannot be read all fail: nothing is converted
// from a file that is not read completely. Deleted rows are skipped and moved rows are followed.
//
// libmdb trusts the file it parses, so the reading runs in a child process: a damaged file that
// makes it crash or abort ends that process, never the program, and one that sends it round in
// circles (some damaged catalogs do) is given up after timeoutMs. Either comes back as an error.
// error gets words for the operator.
inline constexpr int JetReadTimeoutMs = 60 * 1000; // a real register takes well under a second
bool ReadJetTables(const QString &path, const QList<JetTableSpec> &specs, QList<JetTable> *tables,
                   QString *error, int timeoutMs = JetReadTimeoutMs);

} // namespace vanteo
