#include "data/PrivateFiles.h"

#include <sys/stat.h>

namespace vanteo {

void MakeNewFilesPrivate()
{
    // One setting covers every way a file comes about: QFile, QSaveFile, QLockFile, SQLite.
    ::umask(S_IRWXG | S_IRWXO);
}

} // namespace vanteo
