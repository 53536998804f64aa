#pragma once

#include "legacy/JetTables.h"

#include <QObject>

namespace vanteo {

// Lets a window follow a reading and stop it. Lives in the thread that reads.
class JetReadControl : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    bool isCancelled() const { return m_cancelled; }

public Q_SLOTS:
    // Stops the reading under way (or the next one): the reader is ended and nothing is kept.
    void cancel();

Q_SIGNALS:
    // The rows read so far, all tables together, as they arrive.
    void rowsRead(qint64 rows);
    void cancelRequested();

private:
    bool m_cancelled = false;
};

struct JetReadOptions
{
    // A real register takes well under a second; a reader that goes round in circles (some
    // damaged catalogs make libmdb do that) is given up after this.
    int timeoutMs = 60 * 1000;
    // The reader's address space: libmdb reads page by page and the reader keeps no rows, so
    // this does not grow with the file. The reader needs some 60 MiB of it, most of it libraries.
    qint64 memoryLimit = qint64(512) << 20;
    // The reader's answer may be this much larger than the file (texts are stored more compactly
    // than they are sent) plus this much; a damaged file whose rows point at the same bytes
    // again and again would say far more.
    qint64 outputBase = qint64(4) << 20;
    qint64 outputPerFileByte = 8;
    JetReadControl *control = nullptr;

    qint64 outputLimit(qint64 fileSize) const { return outputBase + outputPerFileByte * fileSize; }
};

// The reader program: vanteo-jet-reader beside the running program, or the one that
// VANTEO_JET_READER names.
QString JetReaderProgram();

// Reads whole tables of a Jet 4 file. The reading runs in a process of its own, started from
// JetReaderProgram() with limits on its memory, time and output: a damaged file that makes it
// crash, spin or say too much ends that process, never the program, and comes back as an
// error. Events are processed while it reads, so windows stay responsive and options.control can
// cancel. A table or column that is missing or of another type, and a row that cannot be read,
// fail too: nothing is converted from a file that is not read completely. error gets words for
// the operator.
bool ReadJetTables(const QString &path, const QList<JetTableLayout> &layouts, QList<JetTable> *tables,
                   QString *error, const JetReadOptions &options = {});

} // namespace vanteo
