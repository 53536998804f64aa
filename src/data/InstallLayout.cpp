/*
 * Finds helper programs and the module directory for the two layouts. An environment variable wins
 * when it is set. Otherwise paths are taken from the program's own directory, through the
 * install-relative paths only when that directory's last part is the bin directory's name.
 */
#include "data/InstallLayout.h"

#include "InstallPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vanteo {

bool ProgramIsInstalled()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    // An empty directory path counts as not installed.
    return !programDir.isEmpty() && QFileInfo(programDir).fileName() == QLatin1String(install::BinDirName);
}

QString HelperProgram(const QString &name, const char *environmentName)
{
    const QString named = qEnvironmentVariable(environmentName);
    if (!named.isEmpty())
        return named;
    QDir directory(QCoreApplication::applicationDirPath());
    if (ProgramIsInstalled())
        directory.setPath(QDir::cleanPath(directory.filePath(QString::fromUtf8(install::HelperDirFromBin))));
    return directory.filePath(name);
}

QString ModuleDirectory()
{
    const QString named = qEnvironmentVariable("VANTEO_MODULE_DIR");
    if (!named.isEmpty())
        return named;
    const QString programDir = QCoreApplication::applicationDirPath();
    if (ProgramIsInstalled())
        return QDir::cleanPath(QDir(programDir).filePath(QString::fromUtf8(install::ModuleDirFromBin)));
    return programDir;
}

} // namespace vanteo
