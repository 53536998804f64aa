#pragma once

#include <QMap>
#include <QString>
#include <QTemporaryDir>

namespace vanteo::test {

// A fresh, empty run directory for one test case: VANTEO_RUN_DIR and XDG_CONFIG_HOME point into
// it while the object lives, so no case sees the files of another.
class TestRunDirectory
{
public:
    TestRunDirectory();
    ~TestRunDirectory();
    TestRunDirectory(const TestRunDirectory &) = delete;
    TestRunDirectory &operator=(const TestRunDirectory &) = delete;

    QString path() const;
    QString filePath(const QString &name) const;
    // Writes bytes to a file of the run directory; false, with the failure recorded, when the
    // write fails (call it in QVERIFY).
    [[nodiscard]] bool writeFile(const QString &name, const QByteArray &bytes) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldRunDir;
    QByteArray m_oldConfigHome;
};

// The bytes of a file, empty when it cannot be read: for "this file did not change".
QByteArray FileBytes(const QString &path);

// Every file under dir, hidden ones included, with its bytes: for "nothing was written here".
// The user's settings folder that a TestRunDirectory keeps inside itself is left aside: what
// the program notes for the user is no write to the run directory.
QMap<QString, QByteArray> DirectorySnapshot(const QString &dir);

} // namespace vanteo::test
