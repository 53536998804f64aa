#pragma once

// Files on disk for the old-format tests: read and written (DirectorySnapshot, in the run
// directory's support, says "nothing changed here").

#include "support/TestRunDirectory.h"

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

} // namespace vanteo::test
