#pragma once

#include <QString>

namespace vanteo {

// Whether a file system type (statfs's f_type) is one shared over the network: NFS, SMB/CIFS
// and the like, whose locks SQLite cannot trust when several PCs write one file.
bool IsNetworkFileSystemType(qint64 type);
// Whether the file (or, when it does not exist, its folder) lies on such a file system; false
// when that cannot be found out.
bool OnNetworkFileSystem(const QString &path);

// For tests: while one lives, every path lies on a file system of the given type.
class FileSystemTypeOverride
{
public:
    explicit FileSystemTypeOverride(qint64 type);
    ~FileSystemTypeOverride();
    FileSystemTypeOverride(const FileSystemTypeOverride &) = delete;
    FileSystemTypeOverride &operator=(const FileSystemTypeOverride &) = delete;
};

} // namespace vanteo
