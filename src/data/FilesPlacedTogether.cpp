#include "data/FilesPlacedTogether.h"

#include "data/DatabaseConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace vanteo {

FilesPlacedTogether::FilesPlacedTogether(const QStringList &targets)
{
    for (const QString &target : targets) {
        m_targets.append(QFileInfo(target).absoluteFilePath());
        m_files.push_back(std::make_unique<PartialFile>(target));
    }
    // Neither name ends in "mdb": no register list shows them.
    m_marker = m_targets.last() + QStringLiteral(".placing");
    m_lock = std::make_unique<QLockFile>(m_targets.last() + QStringLiteral(".copying"));
    m_lock->setStaleLockTime(0); // a lock outlives its copy only when the copy was killed
}

FilesPlacedTogether::~FilesPlacedTogether()
{
    m_files.clear(); // unfinished files go before the lock that guards them
    m_lock.reset();
}

bool FilesPlacedTogether::begin(QString *error)
{
    if (!m_lock->tryLock(0)) {
        *error = m_lock->error() == QLockFile::LockFailedError
                     ? QStringLiteral("另一个复制正在写入「%1」").arg(QDir::toNativeSeparators(m_targets.last()))
                     : QStringLiteral("写不了文件「%1」").arg(QDir::toNativeSeparators(m_targets.last()));
        return false;
    }
    clearUpAfterKilledCopy();
    for (const QString &target : std::as_const(m_targets)) {
        if (QFileInfo::exists(target) || !DatabaseConnection::existingSideFiles(target).isEmpty()) {
            *error = QStringLiteral("文件「%1」已经存在").arg(QDir::toNativeSeparators(target));
            return false;
        }
    }
    return true;
}

// Only ever runs under the lock, so no other copy is writing these names.
void FilesPlacedTogether::clearUpAfterKilledCopy()
{
    const QString &main = m_targets.last();
    if (QFileInfo::exists(m_marker)) {
        // Killed while placing: without its main file the set was never whole.
        if (!QFileInfo::exists(main))
            for (const QString &target : m_targets.mid(0, m_targets.size() - 1))
                QFile::remove(target);
        QFile::remove(m_marker);
    }
    for (const QString &target : std::as_const(m_targets)) {
        const QFileInfo info(target);
        // What PartialFile names its files, with what an engine wrote beside them.
        const QRegularExpression unfinished(u'^' + QRegularExpression::escape(info.fileName())
                                            + QStringLiteral("\\.[0-9a-f]{8}\\.partial.*$"));
        const QDir directory = info.absoluteDir();
        for (const QString &name : directory.entryList({info.fileName() + QStringLiteral(".*.partial*")}, QDir::Files | QDir::Hidden))
            if (unfinished.match(name).hasMatch())
                QFile::remove(directory.filePath(name));
    }
}

bool FilesPlacedTogether::place(QString *error)
{
    QFile marker(m_marker);
    if (!marker.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error = QStringLiteral("写不了文件「%1」").arg(QDir::toNativeSeparators(m_marker));
        return false;
    }
    marker.close();
    SyncDirectory(QFileInfo(m_marker).absolutePath());
    QStringList placed;
    bool done = true;
    for (size_t i = 0; i < m_files.size() && done; ++i) {
        PartialFile &file = *m_files[i];
        if (file.path().isEmpty())
            continue;
        done = file.place();
        if (done)
            placed.append(m_targets[int(i)]);
        else
            *error = QStringLiteral("写不了文件「%1」").arg(QDir::toNativeSeparators(m_targets[int(i)]));
    }
    if (!done)
        for (const QString &target : std::as_const(placed))
            QFile::remove(target);
    QFile::remove(m_marker);
    return done;
}

} // namespace vanteo
