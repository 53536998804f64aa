#pragma once

// Files on disk for the old-format tests: read, written, and every file of a directory at once,
// so that a case can say "nothing changed here".

#include "support/TestRunDirectory.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QString>
#include <QTest>

namespace vanteo::test {

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), qPrintable(path));
}

// Every file under a directory, hidden ones included, with its bytes.
inline QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path, FileBytes(path));
    }
    return files;
}

} // namespace vanteo::test
