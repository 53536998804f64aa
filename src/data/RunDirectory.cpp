#include "data/RunDirectory.h"

#include "data/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace vanteo {

QString RunDirectory()
{
    const QString overridden = qEnvironmentVariable("VANTEO_RUN_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(QDir(overridden).absolutePath());

    // An installed program's directory holds programs only, even where it can be written (root).
    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty() && !ProgramIsInstalled() && QFileInfo(programDir).isWritable())
        return programDir;

    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(userDir);
    return userDir;
}

QString RunDirectoryFile(const QString &name)
{
    return QDir(RunDirectory()).filePath(name);
}

} // namespace vanteo
