#pragma once

#include "data/PartialFile.h"

#include <QLockFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vanteo {

// New files that appear together or not at all: a register and the files kept beside it (its
// ledger). Each is written as a PartialFile; place() moves the companions to their names first
// and the main file, whose presence says the set is whole, last. While a copy runs it holds a
// lock beside the main target, and while it places, a marker: the next copy to the same target
// clears up after one that was killed (its unfinished files, and companions placed without their
// main file), so a copy that failed or was killed can simply be run again.
class FilesPlacedTogether
{
public:
    // targets: the companions first, the main file last.
    explicit FilesPlacedTogether(const QStringList &targets);
    ~FilesPlacedTogether();
    FilesPlacedTogether(const FilesPlacedTogether &) = delete;
    FilesPlacedTogether &operator=(const FilesPlacedTogether &) = delete;

    // Takes the lock, clears up after a killed copy to the same targets, and checks that none of
    // them is there. False, with the reason for the operator in *error, when another copy is
    // writing them or one of them exists.
    bool begin(QString *error);
    // The file for targets[index]; a companion never created is simply not placed.
    PartialFile &file(int index) { return *m_files[size_t(index)]; }
    // Moves every file created to its target, the main file last. False, with *error, when any
    // fails; companions already placed are then removed again.
    bool place(QString *error);

private:
    void clearUpAfterKilledCopy();

    QStringList m_targets;
    std::vector<std::unique_ptr<PartialFile>> m_files;
    QString m_marker;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace vanteo
