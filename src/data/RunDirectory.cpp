#include "data/RunDirectory.h"

#include "data/InstallLayout.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vanteo {

namespace {

RunDirectoryChoice choiceBesideProgram()
{
    RunDirectoryChoice choice;
    choice.programDirectory = QCoreApplication::applicationDirPath();
    const bool writable = !choice.programDirectory.isEmpty() && QFileInfo(choice.programDirectory).isWritable();
    if (writable && !ProgramIsInstalled()) {
        choice.path = choice.programDirectory;
        return choice;
    }
    const QStringList besideProgram = choice.programDirectory.isEmpty() ? QStringList() : RegisterFilesIn(choice.programDirectory);
    // An installed program's directory holds programs only, even where it can be written (root);
    // registers beside the program say it was unpacked there by hand, in a folder named like bin.
    if (writable && !besideProgram.isEmpty()) {
        choice.path = choice.programDirectory;
        return choice;
    }
    choice.why = writable || ProgramIsInstalled() ? RunDirectoryChoice::Why::Installed
                                                  : RunDirectoryChoice::Why::ProgramDirectoryReadOnly;
    choice.registersLeftBehind = besideProgram;
    choice.path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // The user's registers are no one else's business, whatever the umask of whoever calls.
    if (!QFileInfo::exists(choice.path) && QDir().mkpath(choice.path))
        QFile::setPermissions(choice.path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return choice;
}

} // namespace

RunDirectoryChoice ChooseRunDirectory()
{
    const QString overridden = qEnvironmentVariable("VANTEO_RUN_DIR");
    if (!overridden.isEmpty()) {
        RunDirectoryChoice choice;
        choice.path = QDir::cleanPath(QDir(overridden).absolutePath());
        choice.why = RunDirectoryChoice::Why::Named;
        return choice;
    }
    // The program's directory does not move while it runs: looked at once.
    static const RunDirectoryChoice besideProgram = choiceBesideProgram();
    return besideProgram;
}

QString RunDirectory()
{
    return ChooseRunDirectory().path;
}

QString RunDirectoryFile(const QString &name)
{
    return QDir(RunDirectory()).filePath(name);
}

QStringList RegisterFilesIn(const QString &directory)
{
    // Unsorted: the names come in the order the directory listing yields them.
    const QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted);
    QStringList registers;
    for (const QString &name : names) {
        if (name.endsWith(u"mdb", Qt::CaseSensitive))
            registers.append(name);
    }
    return registers;
}

} // namespace vanteo
