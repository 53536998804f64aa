#pragma once

#include <QString>

namespace vanteo {

// The directory that holds the register files, the ledger files and the settings file: the
// program's own directory, or the directory named by VANTEO_RUN_DIR when that is set. When the
// program's directory cannot be written, or the program is installed, the per-user data
// directory takes its place.
QString RunDirectory();
// A file of the run directory.
QString RunDirectoryFile(const QString &name);

} // namespace vanteo
