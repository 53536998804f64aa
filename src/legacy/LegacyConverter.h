#pragma once

#include "legacy/JetReader.h"

#include <QString>

namespace vanteo {

// What a conversion did.
struct LegacyConversion
{
    int trainees = 0;   // rows of 学员管理 copied
    int accounts = 0;   // rows of manager copied
    QString backupPath; // where ConvertInPlace kept the original
};

// Turns a register of the old program (an Access 2000 / Jet 4 file) into a register of our own at
// targetPath, which must not exist yet. Every row of 学员管理 and manager is copied with its 编号,
// NULL kept apart from empty text, and new rows continue after the highest 编号 (or after the
// last number the old engine handed out, when that is higher). The new file is built under a
// temporary name beside the target and moved into place only after it was read back and found
// equal; on any failure, and on a cancel through options.control, nothing new remains and the
// old file is never written. error gets words for the operator.
bool ConvertLegacyRegister(const QString &jetPath, const QString &targetPath, QString *error,
                           LegacyConversion *report = nullptr, const JetReadOptions &options = {});

// Converts the old register at path and puts the result under the same name; the original is
// kept beside it under LegacyBackupPath(path), whose name never ends in "mdb" so it is not listed
// as a register. On failure the original stays where and as it was, and no backup is left.
bool ConvertInPlace(const QString &path, QString *error, LegacyConversion *report = nullptr,
                    const JetReadOptions &options = {});

// NAME.mdb.jet-backup, or NAME.mdb.jet-backup-2, -3, … when earlier backups are there: an
// earlier backup is never replaced.
QString LegacyBackupPath(const QString &path);

} // namespace vanteo
