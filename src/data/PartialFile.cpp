#include "data/PartialFile.h"

#include "data/DatabaseConnection.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vanteo {

namespace {

bool syncToDisk(QFile &file)
{
#ifdef Q_OS_WIN
    return ::_commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

// Renames over an existing file in one step.
bool renameReplacing(const QString &from, const QString &to)
{
#ifdef Q_OS_WIN
    return MoveFileExW(reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(from).utf16()),
                       reinterpret_cast<LPCWSTR>(QDir::toNativeSeparators(to).utf16()),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
#else
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#endif
}

} // namespace

void SyncDirectory(const QString &directory)
{
#ifndef Q_OS_WIN
    // Windows has no handle for this; MOVEFILE_WRITE_THROUGH does the same for a rename there.
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(directory);
#endif
}

PartialFile::PartialFile(const QString &target) : m_target(QFileInfo(target).absoluteFilePath()) {}

PartialFile::~PartialFile()
{
    if (m_placed || m_file.fileName().isEmpty())
        return;
    m_file.close();
    // The name was fresh when it was made, so whatever carries it is this program's.
    for (const QString &side : DatabaseConnection::existingSideFiles(m_file.fileName()))
        QFile::remove(side);
    m_file.remove();
}

bool PartialFile::create()
{
    // Never ends in "mdb", so an unfinished file is never offered as a register.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate =
            QStringLiteral("%1.%2.partial").arg(m_target).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        if (!DatabaseConnection::existingSideFiles(candidate).isEmpty())
            continue;
        m_file.setFileName(candidate);
        // NewOnly: a name that is taken by now is left alone and another one tried.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return true;
        m_file.setFileName(QString());
        if (!QFileInfo::exists(QFileInfo(candidate).absolutePath()))
            return false;
    }
    return false;
}

// Puts the file's bytes on the disk, whether they came through file() or by name.
bool PartialFile::finishWriting()
{
    if (m_file.fileName().isEmpty())
        return false;
    if (m_file.isOpen()) {
        if (!m_file.flush() || !syncToDisk(m_file))
            return false;
        m_file.close();
        return true;
    }
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    const bool synced = syncToDisk(m_file);
    m_file.close();
    return synced;
}

bool PartialFile::place()
{
    if (!finishWriting() || !DatabaseConnection::existingSideFiles(m_target).isEmpty())
        return false;
    // Renaming never replaces a file that appeared meanwhile.
    m_placed = QFile::rename(m_file.fileName(), m_target);
    if (m_placed)
        SyncDirectory(QFileInfo(m_target).absolutePath());
    return m_placed;
}

bool PartialFile::replace()
{
    if (!finishWriting())
        return false;
    // A replaced file's permissions carry over; a new one gets those of any new file.
    if (QFileInfo::exists(m_target))
        QFile::setPermissions(m_file.fileName(), QFile::permissions(m_target));
    m_placed = renameReplacing(m_file.fileName(), m_target);
    if (m_placed)
        SyncDirectory(QFileInfo(m_target).absolutePath());
    return m_placed;
}

} // namespace vanteo
