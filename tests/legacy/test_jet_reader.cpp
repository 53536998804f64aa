// The old-register reader as a process of its own: what the program starts, what it does when
// the reader crashes, talks nonsense, talks too much or is cancelled, and the limits it runs under.
#include "JetFixtures.h"
#include "LegacyTestFiles.h"

#include "legacy/LegacyConverter.h"
#include "support/LoginFixture.h"
#include "support/TestRunDirectory.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vanteo;
using namespace vanteo::test;
using Answer = MessageBox::Answer;

namespace {

// The real reader, for stand-ins that wrap it: the one the build made, unless the environment
// names another.
QString realReader()
{
    const QString named = qEnvironmentVariable("VANTEO_JET_READER");
#ifdef VANTEO_JET_READER_PATH
    return named.isEmpty() ? QStringLiteral(VANTEO_JET_READER_PATH) : named;
#else
    return named;
#endif
}

// A shell script that the program starts in place of the reader while this object lives. The
// script finds the real reader in $REAL_READER and its own directory in $HERE.
class StandInReader
{
public:
    explicit StandInReader(const QByteArray &body) : m_previous(qgetenv("VANTEO_JET_READER"))
    {
        const QString script = m_dir.filePath(QStringLiteral("reader.sh"));
        writeFile(script, "#!/bin/sh\nHERE='" + QFile::encodeName(m_dir.path()) + "'\n" + body + "\n");
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("VANTEO_JET_READER", QFile::encodeName(script));
    }
    ~StandInReader() { qputenv("VANTEO_JET_READER", m_previous); }
    StandInReader(const StandInReader &) = delete;
    StandInReader &operator=(const StandInReader &) = delete;

    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
};

// The real reader's answer cut short, then a reader that neither ends nor says more.
const QByteArray SomeRowsThenSilence = "\"$REAL_READER\" \"$@\" | head -c 20000\nexec sleep 600";

} // namespace

class TestJetReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QFileInfo(realReader()).isExecutable(), qPrintable(realReader()));
        qputenv("REAL_READER", QFile::encodeName(realReader()));
    }

    void readerIsAProgramOfItsOwn()
    {
        StandInReader reader("printf '%s\\n' \"$0\" \"$@\" > \"$HERE/arguments\"\nexec \"$REAL_READER\" \"$@\"");
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("旧 学员.mdb"));
        writeFile(old, fixture("intake-2019.mdb"));
        QString error;
        LegacyConversion report;
        QVERIFY2(ConvertLegacyRegister(old, dir.filePath(QStringLiteral("new.mdb")), &error, &report), qPrintable(error));
        QCOMPARE(report.trainees, 300);
        // Started by its name with the file as its one argument, not as a copy of this process.
        const QStringList arguments = QString::fromUtf8(readFile(reader.filePath(QStringLiteral("arguments")))).split(u'\n');
        QCOMPARE(arguments, (QStringList{qEnvironmentVariable("VANTEO_JET_READER"), old, QString()}));
    }

    void childFailuresStayInTheChild_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        QTest::newRow("crashes at once") << QByteArray("kill -SEGV $$") << QStringLiteral("读取时出错");
        QTest::newRow("crashes after some rows") << QByteArray("\"$REAL_READER\" \"$@\" | head -c 20000\nkill -SEGV $$")
                                                 << QStringLiteral("读取时出错");
        QTest::newRow("aborts") << QByteArray("kill -ABRT $$") << QStringLiteral("读取时出错");
        QTest::newRow("ends without a word") << QByteArray("exit 0") << QStringLiteral("读取时出错");
        QTest::newRow("answers nonsense") << QByteArray("echo 'no tables here'") << QStringLiteral("读取时出错");
        QTest::newRow("stops half-way") << QByteArray("\"$REAL_READER\" \"$@\" | head -c 20000") << QStringLiteral("读取时出错");
        QTest::newRow("missing") << QByteArray() << QStringLiteral("找不到");
    }

    void childFailuresStayInTheChild()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, reason);
        StandInReader reader(script);
        if (script.isEmpty())
            qputenv("VANTEO_JET_READER", QFile::encodeName(reader.filePath(QStringLiteral("no-such-reader"))));
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.mdb"));
        writeFile(old, fixture("intake-2019.mdb"));
        QString error;
        QVERIFY(!ConvertLegacyRegister(old, dir.filePath(QStringLiteral("new.mdb")), &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.mdb")});
        QCOMPARE(readFile(old), fixture("intake-2019.mdb"));
    }

    void cancelLeavesTheRunDirectoryAsItWas()
    {
        TestRunDirectory run;
        writeFile(run.filePath(QStringLiteral("old.mdb")), fixture("intake-2019.mdb"));
        StandInReader reader("echo $$ > \"$HERE/pid\"\n" + SomeRowsThenSilence);
        const auto before = snapshot(run.path());
        MessageBox::Script script;
        script.answer(Answer::Yes);
        Login login;
        QVERIFY(login.window.prepare());

        // Once the progress shows rows, the operator cancels.
        QString progressShown;
        QTimer operatorWatching;
        connect(&operatorWatching, &QTimer::timeout, this, [&] {
            auto *progress = login.window.findChild<QProgressDialog *>(QStringLiteral("转换进度"));
            if (!progress || !progress->isVisible() || !progress->labelText().contains(QRegularExpression(QStringLiteral("已读取 [1-9]"))))
                return;
            operatorWatching.stop();
            progressShown = progress->labelText();
            auto *cancel = progress->findChild<QPushButton *>();
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        operatorWatching.start(5);
        login.pick(QStringLiteral("old.mdb"));
        operatorWatching.stop();

        QVERIFY2(!progressShown.isEmpty(), "no progress with a row count was shown");
        QCOMPARE(script.shown().size(), 1); // the question only: a cancel needs no answer
        QCOMPARE(snapshot(run.path()), before);
        QVERIFY(login.userNames().isEmpty());
        QCOMPARE(login.databases->currentIndex(), -1);
        const QString pid = QString::fromLatin1(readFile(reader.filePath(QStringLiteral("pid")))).trimmed();
        QVERIFY(!pid.isEmpty());
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + pid), "the reader outlived the cancel");
        QVERIFY(!login.window.findChild<QProgressDialog *>(QStringLiteral("转换进度")));
    }
};

QTEST_MAIN(TestJetReader)
#include "test_jet_reader.moc"
