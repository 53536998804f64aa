#pragma once

#include <QFile>
#include <QString>

namespace vanteo {

// The one way this program writes a file whole: under a fresh name of its own beside its target
// (so the final rename never crosses file systems), put on the disk, then moved to the target
// with the directory entry on the disk too. A crash leaves at most the unfinished file under its
// own name (which no register list shows); a file the program did not make (an older
// "x.mdb.partial", say) is never opened, replaced or removed. The file is written through file(),
// or by name (path()) by a library that writes its own files, such as SQLite.
class PartialFile
{
public:
    explicit PartialFile(const QString &target);
    // Removes the unfinished file, and what the engine made beside it, unless it was placed.
    ~PartialFile();
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    // Creates the empty file under a fresh name, open for writing; false when none could be made.
    bool create();
    // The name the file has until it is placed.
    QString path() const { return m_file.fileName(); }
    QFile &file() { return m_file; }
    // Moves the finished file to the target, never replacing one. False, with the file left to
    // the destructor, when the target or a side file of the engine beside it is there by now, or
    // anything fails.
    bool place();
    // Moves the finished file over the target in one step: a reader finds the old file or the
    // new one, never neither, and the new one keeps the old one's permissions. False, with the
    // target as it was, when anything fails.
    bool replace();

private:
    bool finishWriting();

    QString m_target;
    QFile m_file;
    bool m_placed = false;
};

// Puts the entries of a directory (a file just renamed into it) on the disk.
void SyncDirectory(const QString &directory);

} // namespace vanteo
