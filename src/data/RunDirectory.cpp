#include "data/RunDirectory.h"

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

    const QString programDir = QCoreApplication::applicationDirPath();
    if (!programDir.isEmpty() && QFileInfo(programDir).isWritable())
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
