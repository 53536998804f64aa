/*
 * Gives each test case its own temporary directory and points VANTEO_RUN_DIR and XDG_CONFIG_HOME
 * into it while the object lives, putting back the earlier values in the destructor. The settings
 * subfolder is made before XDG_CONFIG_HOME is pointed at it, so the program finds that folder from
 * the start. FileBytes and DirectorySnapshot let a test compare files before and after a step. The
 * snapshot leaves out the settings subfolder, so notes written there do not count as writes to the
 * run directory.
 */
#include "support/TestRunDirectory.h"

#include "support/TestStep.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

namespace vanteo::test {

namespace {

const QString UserSettingsFolder = QStringLiteral("config");

} // namespace

TestRunDirectory::TestRunDirectory()
    : m_oldRunDir(qgetenv("VANTEO_RUN_DIR")), m_oldConfigHome(qgetenv("XDG_CONFIG_HOME"))
{
    // Made first, so the folder that XDG_CONFIG_HOME names already exists when the program starts
    // reading settings.
    QDir(m_dir.path()).mkdir(UserSettingsFolder);
    qputenv("VANTEO_RUN_DIR", QFile::encodeName(m_dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath(UserSettingsFolder)));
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
    // A short write fails the step just as a failed open does, and the file name is recorded as
    // the description.
    TEST_REQUIRE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), qPrintable(name));
    return true;
}

QByteArray FileBytes(const QString &path)
{
    QFile file(path);
    // A missing file and an empty file both give empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QMap<QString, QByteArray> DirectorySnapshot(const QString &dir)
{
    // The trailing slash makes the prefix match only paths inside the settings folder, and not a
    // sibling such as config2.
    const QString settings = QDir(dir).filePath(UserSettingsFolder) + u'/';
    QMap<QString, QByteArray> files;
    // Keys are full paths and QMap keeps them sorted, so two snapshots compare by content whatever
    // order the iterator walks in.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.startsWith(settings))
            files.insert(path, FileBytes(path));
    }
    return files;
}

} // namespace vanteo::test
