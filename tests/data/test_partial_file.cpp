// The one way files are written whole: beside the target, then placed (never replacing) or put
// over it in one step. Whatever fails, the target is as it was and nothing is left beside it.
#include "data/PartialFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace vanteo;

namespace {

// Reads a whole file. A missing or unopenable file gives the marker text instead, so a check can
// tell an absent target apart from one with empty contents.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Lists every name in the folder, hidden ones included, sorted by name, so any partial file left
// beside the target shows up in a comparison.
QStringList entriesOf(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestPartialFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void replacePutsTheNewFileInOneStep_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("byName"); // written by a library that opens the file itself
        QTest::newRow("new target") << false << false;
        QTest::newRow("over an earlier file") << true << false;
        QTest::newRow("over an earlier file, written by name") << true << true;
    }

    void replacePutsTheNewFileInOneStep()
    {
        QFETCH(bool, earlier);
        QFETCH(bool, byName);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("导出.xls"));
        // The earlier target gets these permissions so the final check can show that replace()
        // carries them over to the new file.
        const auto shared = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup;
        if (earlier) {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("earlier");
            old.close();
            QVERIFY(QFile::setPermissions(target, shared));
        }
        {
            PartialFile file(target);
            QVERIFY(file.create());
            // Writing goes to a different path, so the target keeps its old contents, or stays
            // absent, until replace().
            QVERIFY(file.path() != target);
            if (byName) {
                // Closing the handle and reopening the partial file by its path copies what a
                // library does when it opens the file itself, so replace() must accept bytes that
                // did not go through file().
                file.file().close();
                QFile other(file.path());
                QVERIFY(other.open(QIODevice::WriteOnly));
                other.write("new");
            } else {
                file.file().write("new");
            }
            // Before replace() the target still holds the earlier bytes, or is absent, which
            // bytesOf reports as its marker.
            QCOMPARE(bytesOf(target), earlier ? QByteArray("earlier") : QByteArray("<unreadable>"));
            QVERIFY(file.replace());
        }
        QCOMPARE(bytesOf(target), QByteArray("new"));
        // Only the target is left in the folder, so replace() removed the partial file's own name.
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("导出.xls")});
        // The user bits are masked off because QFile::permissions adds them for the current user
        // on top of the owner, group and other bits. The remaining bits must equal the earlier
        // file's permissions.
        if (earlier)
            QCOMPARE(QFile::permissions(target) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser), shared);
    }

    void failureLeavesTheTargetAsItWas_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("abandoned") << QStringLiteral("abandoned");
        QTest::newRow("placed where a file appeared") << QStringLiteral("place");
        QTest::newRow("replacing a folder") << QStringLiteral("folder");
    }

    void failureLeavesTheTargetAsItWas()
    {
        // With "abandoned", the scope ends with neither place() nor replace() called, and the
        // folder must end up empty.
        QFETCH(QString, failure);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("学员.mdb"));
        {
            PartialFile file(target);
            QVERIFY(file.create());
            file.file().write("half");
            if (failure == QLatin1String("place")) {
                // A file appears at the target after create(), so place() must refuse rather than
                // write over it.
                QFile appeared(target);
                QVERIFY(appeared.open(QIODevice::WriteOnly));
                appeared.write("appeared");
                appeared.close();
                QVERIFY(!file.place());
            } else if (failure == QLatin1String("folder")) {
                // A folder with something in it at the target path cannot be put over, so
                // replace() fails and the folder stays.
                QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("学员.mdb/内容")));
                QVERIFY(!file.replace());
            }
        }
        // The list stays empty for "abandoned": no target and no partial file may remain.
        QStringList expected;
        if (failure == QLatin1String("place")) {
            QCOMPARE(bytesOf(target), QByteArray("appeared"));
            expected << QStringLiteral("学员.mdb");
        } else if (failure == QLatin1String("folder")) {
            QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("学员.mdb/内容"))));
            expected << QStringLiteral("学员.mdb");
        }
        QCOMPARE(entriesOf(dir.path()), expected);
    }

    void missingFolderTakesNoFile()
    {
        QTemporaryDir dir;
        // The target's folder does not exist, so create() cannot make the partial file beside it.
        PartialFile file(dir.filePath(QStringLiteral("无此目录/a.pdf")));
        QVERIFY(!file.create());
        QVERIFY(!file.place());
        QVERIFY(!file.replace());
        // Neither the failed create() nor the later place() or replace() left anything behind.
        QCOMPARE(entriesOf(dir.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestPartialFile)
#include "test_partial_file.moc"
