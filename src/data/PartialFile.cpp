#include "data/PartialFile.h"

#include "data/DatabaseConnection.h"

#include <QFileInfo>
#include <QRandomGenerator>

#ifdef Q_OS_WIN
#include <io.h>
#else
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

} // namespace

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

bool PartialFile::place()
{
    if (!m_file.isOpen() || !m_file.flush() || !syncToDisk(m_file))
        return false;
    m_file.close();
    if (!DatabaseConnection::existingSideFiles(m_target).isEmpty())
        return false;
    // Renaming never replaces a file that appeared meanwhile.
    m_placed = QFile::rename(m_file.fileName(), m_target);
    return m_placed;
}

} // namespace vanteo
