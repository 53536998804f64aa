/*
 * Tells whether a path lies on a network file system by asking statfs for the type of the file, or
 * of its folder. It then matches the type's low 32 bits against a fixed list. While a
 * FileSystemTypeOverride lives, its one process-wide type is used in place of statfs for every
 * path.
 */
#include "data/NetworkFileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <optional>

#if defined(Q_OS_LINUX)
#include <sys/vfs.h>
#endif

namespace vanteo {

namespace {

std::optional<qint64> &overriddenType()
{
    // Empty unless an override lives; any override's destructor clears it, so an inner override
    // ending does not bring back an outer one.
    static std::optional<qint64> type;
    return type;
}

} // namespace

FileSystemTypeOverride::FileSystemTypeOverride(qint64 type)
{
    overriddenType() = type;
}

FileSystemTypeOverride::~FileSystemTypeOverride()
{
    overriddenType().reset();
}

bool IsNetworkFileSystemType(qint64 type)
{
    static constexpr std::array<quint32, 7> NetworkTypes = {
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x5346414F, // AFS
        0x01021997, // 9P
        0x00C36400, // Ceph
    };
    // f_type is a signed word on some systems: compare its low 32 bits.
    const quint32 low = quint32(quint64(type) & 0xFFFFFFFFu);
    for (const quint32 network : NetworkTypes) {
        if (low == network)
            return true;
    }
    return false;
}

bool OnNetworkFileSystem(const QString &path)
{
    if (overriddenType())
        return IsNetworkFileSystemType(*overriddenType());
#if defined(Q_OS_LINUX)
    const QFileInfo file(path);
    // A path that does not exist yet, such as a file about to be made, is judged by its folder.
    const QString probe = file.exists() ? file.absoluteFilePath() : file.absolutePath();
    struct statfs info{};
    if (statfs(QFile::encodeName(probe).constData(), &info) != 0)
        return false;
    return IsNetworkFileSystemType(qint64(info.f_type));
#else
    Q_UNUSED(path);
    // Without an override, other systems always answer false.
    return false;
#endif
}

} // namespace vanteo
