#pragma once

#include <QString>
#include <QStringList>

namespace vanteo {

// The directory that holds the register files, the ledger files and the settings file: the
// program's own directory, or the directory named by VANTEO_RUN_DIR when that is set. When the
// program's directory cannot be written, or the program is installed, the per-user data
// directory takes its place; a program directory that holds register files is the run
// directory whenever it can be written, whatever its name.
QString RunDirectory();
// A file of the run directory.
QString RunDirectoryFile(const QString &name);

// Why the run directory is where it is, for telling the operator.
struct RunDirectoryChoice
{
    enum class Why { Named, ProgramDirectory, Installed, ProgramDirectoryReadOnly };
    QString path;
    Why why = Why::ProgramDirectory;
    QString programDirectory;
    // Register files in the program's directory that the run directory does not show (when it
    // is elsewhere).
    QStringList registersLeftBehind;
};
RunDirectoryChoice ChooseRunDirectory();

// The names of the register files (every name ending in "mdb") in a directory, unsorted.
QStringList RegisterFilesIn(const QString &directory);

} // namespace vanteo
