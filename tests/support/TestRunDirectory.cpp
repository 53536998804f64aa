#include "support/TestRunDirectory.h"

#include "support/TestStep.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace vanteo::test {

TestRunDirectory::TestRunDirectory()
    : m_oldRunDir(qgetenv("VANTEO_RUN_DIR")), m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
{
    QDir(m_dir.path()).mkdir(QStringLiteral("config"));
    qputenv("VANTEO_RUN_DIR", QFile::encodeName(m_dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("config"))));
}

TestRunDirectory::~TestRunDirectory()
{
    qputenv("VANTEO_RUN_DIR", m_oldRunDir);
    qputenv("XDG_CONFIG_HOME", m_oldConfigHome);
}

QString TestRunDirectory::path() const
{
    return m_dir.path();
}

QString TestRunDirectory::filePath(const QString &name) const
{
    return m_dir.filePath(name);
}

bool TestRunDirectory::writeFile(const QString &name, const QByteArray &bytes) const
{
    QFile file(filePath(name));
    TEST_REQUIRE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), qPrintable(name));
    return true;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace vanteo::test
