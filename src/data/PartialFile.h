#pragma once

#include <QFile>
#include <QString>

namespace vanteo {

// A new file written under a fresh name of its own beside its target and moved to the target
// only when complete, never replacing a file there. A crash leaves at most the unfinished file
// under its own name (which no register list shows); a file the program did not make (an older
// "x.mdb.partial", say) is never opened, replaced or removed.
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
    // Puts what was written on the disk and moves the file to the target. False, with the file
    // left to the destructor, when the target or a side file of the engine beside it is there by
    // now, or anything fails.
    bool place();

private:
    QString m_target;
    QFile m_file;
    bool m_placed = false;
};

} // namespace vanteo
