// The old-register reader as a process of its own: what the program starts, what it does when
// the reader crashes, talks nonsense, talks too much or is cancelled, and the limits it runs under.
#include "JetFixtures.h"
#include "LegacyTestFiles.h"

#include "legacy/JetReadProtocol.h"
#include "legacy/JetReader.h"
#include "legacy/LegacyConverter.h"
#include "support/LoginFixture.h"
#include "support/StandInProgram.h"
#include "support/TestRunDirectory.h"
#include "ui/MessageBox.h"

#include <QBuffer>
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
    // When VANTEO_JET_READER is set it wins. Without a build-time path, an unset variable gives an
    // empty string, and initTestCase then fails because that path is not executable.
    const QString named = qEnvironmentVariable("VANTEO_JET_READER");
#ifdef VANTEO_JET_READER_PATH
    return named.isEmpty() ? QStringLiteral(VANTEO_JET_READER_PATH) : named;
#else
    return named;
#endif
}

// The program starts this script in place of the reader while it lives; the script finds the
// real reader in $REAL_READER.
struct StandInReader : StandInProgram
{
    explicit StandInReader(const QByteArray &body) : StandInProgram("VANTEO_JET_READER", body) {}
};

// The real reader's answer cut short, then a reader that neither ends nor says more.
const QByteArray SomeRowsThenSilence = "\"$REAL_READER\" \"$@\" | head -c 20000\nexec sleep 600";

// A well-formed answer for 学员管理 that goes on and on: rows of the right width past size bytes.
void writeEndlessAnswer(const QString &path, qint64 size)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    JetFrameWriter writer(&file);
    // The 300 here is the table's last AutoNumber, as the 7 in answersAreCheckedFrameByFrame comes
    // back as lastAutoNumber.
    writer.beginTable(QStringLiteral("学员管理"), 300);
    // One number and then 29 texts, so each row has the width of 学员管理: 编号 and its 29 text columns.
    QVariantList row{qint64(1)};
    for (int column = 1; column < 30; ++column)
        row.append(QStringLiteral("同一行的字，一遍又一遍"));
    // This stops once the file reaches size. No finish frame is ever written, so the answer only
    // ever grows and never ends.
    while (file.size() < size)
        writer.row(row);
}

// One line of /proc/PID/limits, e.g. "Max address space": its soft and hard limit.
QStringList processLimit(const QString &pid, const QString &name)
{
    // The whole limits file is read and split into lines, and each line starts with the limit's
    // name.
    const QStringList lines = QString::fromLatin1(FileBytes(QStringLiteral("/proc/%1/limits").arg(pid))).split(u'\n');
    for (const QString &line : lines) {
        // For a line such as "Max address space  314572800  314572800  bytes", dropping the name
        // and squeezing the spaces leaves the soft and hard values as the first two words.
        if (line.startsWith(name))
            return line.mid(name.size()).simplified().split(u' ').mid(0, 2);
    }
    // If no line starts with the name, the caller gets an empty list, and any comparison with
    // expected values then fails.
    return {};
}

} // namespace

// QtTest runs initTestCase first and then each private slot, with every _data slot feeding its
// test row by row.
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
        // The script records its own path and arguments one per line, then execs the real reader
        // so that the conversion still succeeds.
        StandInReader reader("printf '%s\\n' \"$0\" \"$@\" > \"$HERE/arguments\"\nexec \"$REAL_READER\" \"$@\"");
        QTemporaryDir dir;
        // The space and the non-Latin letters check that the path reaches the reader as one intact
        // argument.
        const QString old = dir.filePath(QStringLiteral("旧 学员.mdb"));
        writeFile(old, fixture("intake-2019.mdb"));
        QString error;
        LegacyConversion report;
        QVERIFY2(ConvertLegacyRegister(old, dir.filePath(QStringLiteral("new.mdb")), &error, &report), qPrintable(error));
        QCOMPARE(report.trainees, 300);
        // Started by its name with the file as its one argument, not as a copy of this process.
        const QStringList arguments = QString::fromUtf8(FileBytes(reader.filePath(QStringLiteral("arguments")))).split(u'\n');
        // printf ends each argument with a newline, so splitting leaves a final empty string,
        // hence the trailing QString().
        QCOMPARE(arguments, (QStringList{qEnvironmentVariable("VANTEO_JET_READER"), old, QString()}));
    }

    void childFailuresStayInTheChild_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("reason");
        // kill -SEGV $$ kills the shell itself, so the reader dies by a signal before writing
        // anything.
        QTest::newRow("crashes at once") << QByteArray("kill -SEGV $$") << QStringLiteral("读取时出错");
        // head -c 20000 lets only the start of a real answer through before the crash.
        QTest::newRow("crashes after some rows") << QByteArray("\"$REAL_READER\" \"$@\" | head -c 20000\nkill -SEGV $$")
                                                 << QStringLiteral("读取时出错");
        QTest::newRow("aborts") << QByteArray("kill -ABRT $$") << QStringLiteral("读取时出错");
        // A clean exit code with no output still counts as a failed read.
        QTest::newRow("ends without a word") << QByteArray("exit 0") << QStringLiteral("读取时出错");
        QTest::newRow("answers nonsense") << QByteArray("echo 'no tables here'") << QStringLiteral("读取时出错");
        // This reader exits normally after a truncated answer, so only the missing end tells the
        // program something is wrong.
        QTest::newRow("stops half-way") << QByteArray("\"$REAL_READER\" \"$@\" | head -c 20000") << QStringLiteral("读取时出错");
        // An empty script marks the one row whose reader cannot be started at all. It expects its
        // own "not found" message; every other row gets the general read error.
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
        // Hidden files are listed too, so a leftover temporary or partial new.mdb, even as a
        // dot-file, would fail the check.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.mdb")});
        // The old file must match the fixture byte for byte after every kind of failure.
        QCOMPARE(FileBytes(old), fixture("intake-2019.mdb"));
    }

    void outputBeyondTheLimitIsRefused_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: the real reader
        QTest::addColumn<qint64>("outputBase");
        QTest::addColumn<qint64>("outputPerFileByte");
        // A default-constructed JetReadOptions provides the usual limits for the second row.
        const JetReadOptions defaults;
        // The fixture's whole answer is some 160 KB.
        QTest::newRow("real reader, small limit") << QByteArray() << qint64(64 * 1024) << qint64(0);
        QTest::newRow("endless rows, usual limit")
            << QByteArray("cat \"$HERE/answer\"\nexec sleep 600") << defaults.outputBase << defaults.outputPerFileByte;
    }

    void outputBeyondTheLimitIsRefused()
    {
        QFETCH(QByteArray, script);
        QFETCH(qint64, outputBase);
        QFETCH(qint64, outputPerFileByte);
        // An empty script in the data means wrapping the real reader unchanged.
        StandInReader reader(script.isEmpty() ? QByteArray("exec \"$REAL_READER\" \"$@\"") : script);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.mdb"));
        writeFile(old, fixture("intake-2019.mdb"));
        JetReadOptions options;
        options.outputBase = outputBase;
        options.outputPerFileByte = outputPerFileByte;
        // The answer is written for both rows, though only the second reads it. It is 1 MiB larger
        // than the limit these options give for the old file's size, so the limit is always
        // crossed.
        writeEndlessAnswer(reader.filePath(QStringLiteral("answer")), options.outputLimit(QFileInfo(old).size()) + 1024 * 1024);

        QString error;
        QVERIFY(!ConvertLegacyRegister(old, dir.filePath(QStringLiteral("new.mdb")), &error, nullptr, options));
        // Unlike most tests here, this one checks the exact message, because the too-much-output
        // refusal has its own wording.
        QCOMPARE(error, QStringLiteral("文件已损坏，无法完整读取（读出的数据远远超过文件本身的大小）。"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.mdb")});
        QCOMPARE(FileBytes(old), fixture("intake-2019.mdb"));
    }

    // A reader caught in a damaged catalog never answers; this one sleeps until it is ended.
    void hangingReaderIsGivenUp()
    {
        StandInReader reader("exec sleep 600");
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.mdb"));
        writeFile(old, fixture("intake-2019.mdb"));
        JetReadOptions options;
        // 1.5 s keeps the test short; the script would otherwise sleep for 600 s.
        options.timeoutMs = 1500;
        QString error;
        QVERIFY(!ConvertLegacyRegister(old, dir.filePath(QStringLiteral("new.mdb")), &error, nullptr, options));
        // A timeout is reported as such (超时), not as the general read error.
        QVERIFY2(error.contains(QStringLiteral("超时")), qPrintable(error));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.mdb")});
        QCOMPARE(FileBytes(old), fixture("intake-2019.mdb"));
    }

    void limitsHoldInTheChild()
    {
        // SomeRowsThenSilence ends with exec, which replaces the shell without changing its PID.
        // So the PID written here is the process still sleeping when the cancel comes.
        StandInReader reader("echo $$ > \"$HERE/pid\"\n" + SomeRowsThenSilence);
        QTemporaryDir dir;
        const QString old = dir.filePath(QStringLiteral("old.mdb"));
        writeFile(old, fixture("intake-2019.mdb"));
        JetReadControl control;
        JetReadOptions options;
        // 300 MiB is 314572800 bytes, the value expected for both address-space limits below.
        options.memoryLimit = qint64(300) << 20;
        // The control object is how the test hears about progress and how it cancels from inside
        // the signal handler.
        options.control = &control;
        QString pid;
        QStringList addressSpace;
        QStringList coreSize;
        qint64 rowsShown = 0;
        // While the reader runs: its limits as the kernel keeps them, then the cancel.
        connect(&control, &JetReadControl::rowsRead, this, [&](qint64 rows) {
            rowsShown = rows;
            // The script writes its PID before any output, so the file exists by the time a
            // rowsRead signal arrives.
            pid = QString::fromLatin1(FileBytes(reader.filePath(QStringLiteral("pid")))).trimmed();
            addressSpace = processLimit(pid, QStringLiteral("Max address space"));
            coreSize = processLimit(pid, QStringLiteral("Max core file size"));
            control.cancel();
        });
        QString error;
        QVERIFY(!ConvertLegacyRegister(old, dir.filePath(QStringLiteral("new.mdb")), &error, nullptr, options));
        // A cancel produces its own exact message, not a read error.
        QCOMPARE(error, QStringLiteral("转换已取消。"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.mdb")});
        // A positive count shows the handler ran, so the limits below were read from a live
        // process.
        QVERIFY(rowsShown > 0);
        // memoryLimit becomes both the soft and the hard address-space limit of the child.
        QCOMPARE(addressSpace, (QStringList{QStringLiteral("314572800"), QStringLiteral("314572800")}));
        // Core dumps are switched off in the child, soft and hard.
        QCOMPARE(coreSize, (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
        // After ConvertLegacyRegister returns, the sleeping child must be gone: the cancel ends
        // the process instead of leaving it alive.
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + pid), "the reader outlived the cancel");
    }

    // The program's side of the conversation, on answers a broken or hostile reader could give.
    void answersAreCheckedFrameByFrame_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<int>("state");
        QTest::addColumn<qint64>("rows");
        // The writer and a raw QDataStream share one buffer, so hand-made bytes can follow the
        // writer's well-formed frames.
        const auto answer = [](const std::function<void(JetFrameWriter &, QDataStream &)> &write) {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            JetFrameWriter writer(&buffer);
            QDataStream raw(&buffer);
            write(writer, raw);
            return buffer.data();
        };
        // Two rows that fit the parser's layout (a Long, then a Text), with 7 as the last
        // AutoNumber; the second text is NULL.
        const auto twoRows = [](JetFrameWriter &writer, QDataStream &) {
            writer.beginTable(QStringLiteral("t"), 7);
            writer.row({qint64(1), QStringLiteral("一")});
            writer.row({qint64(2), QVariant()});
        };
        const QByteArray whole = answer([&](JetFrameWriter &writer, QDataStream &raw) {
            twoRows(writer, raw);
            writer.finish(true, {});
        });
        const int finished = int(JetFrameParser::State::Finished);
        const int broken = int(JetFrameParser::State::Broken);
        const int reading = int(JetFrameParser::State::Reading);
        QTest::newRow("whole") << whole << int(whole.size()) << finished << qint64(2);
        // Feeding one byte at a time checks that the parser carries partial frames over between
        // feeds.
        QTest::newRow("byte by byte") << whole << 1 << finished << qint64(2);
        // With 3 bytes cut from the end, the finish frame is incomplete. The parser keeps Reading,
        // with both rows already counted.
        QTest::newRow("cut short") << whole.chopped(3) << 100 << reading << qint64(2);
        // Any byte after the finish frame breaks the answer, even though everything before it was
        // well-formed.
        QTest::newRow("more after the end") << whole + "x" << 100 << broken << qint64(2);
        QTest::newRow("a text claims 2 GB") << answer([&](JetFrameWriter &writer, QDataStream &raw) {
            twoRows(writer, raw);
            // This hand-made row claims a text length of 0x7ffffffe bytes. The parser is expected
            // to keep waiting in Reading, not to break, with the two earlier rows still counted.
            raw << quint8(2) << qint32(2) << quint8(2) << qint64(3) << quint8(1) << quint32(0x7ffffffe) << quint32(0);
        }) << 100 << reading << qint64(2);
        QTest::newRow("a text of odd length") << answer([&](JetFrameWriter &writer, QDataStream &raw) {
            twoRows(writer, raw);
            // A stored text length of 3 cannot be whole UTF-16 units, so the answer is broken at
            // once.
            raw << quint8(2) << qint32(2) << quint8(2) << qint64(3) << quint8(1) << quint32(3) << quint32(0);
        }) << 100 << broken << qint64(2);
        QTest::newRow("text in a number column") << answer([](JetFrameWriter &writer, QDataStream &) {
            writer.beginTable(QStringLiteral("t"), 7);
            // A text where the layout wants a Long breaks the answer before any row is counted.
            writer.row({QStringLiteral("1"), QStringLiteral("一")});
        }) << 100 << broken << qint64(0);
        QTest::newRow("a row too wide") << answer([](JetFrameWriter &writer, QDataStream &) {
            writer.beginTable(QStringLiteral("t"), 7);
            writer.row({qint64(1), QStringLiteral("一"), QStringLiteral("二")});
        }) << 100 << broken << qint64(0);
        QTest::newRow("a table not asked for") << answer([](JetFrameWriter &writer, QDataStream &) {
            // A table missing from the parser's layout is refused when it begins.
            writer.beginTable(QStringLiteral("other"), 7);
        }) << 100 << broken << qint64(0);
        QTest::newRow("a row before its table") << answer([](JetFrameWriter &writer, QDataStream &) {
            writer.row({qint64(1), QStringLiteral("一")});
        }) << 100 << broken << qint64(0);
        QTest::newRow("done without the table") << answer([](JetFrameWriter &writer, QDataStream &) {
            // Finishing successfully without the table that was asked for is still broken.
            writer.finish(true, {});
        }) << 100 << broken << qint64(0);
        // Plain text that is not frames at all.
        QTest::newRow("not our answer") << QByteArray("no tables here\n") << 100 << broken << qint64(0);
    }

    void answersAreCheckedFrameByFrame()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, pieceSize);
        QFETCH(int, state);
        QFETCH(qint64, rows);
        // The layout the parser checks against: table t, with a Long column n and a Text column s.
        JetFrameParser parser({{QStringLiteral("t"), {{QStringLiteral("n"), JetColumnLayout::Type::Long},
                                                      {QStringLiteral("s"), JetColumnLayout::Type::Text}}}});
        // mid clamps at the end, so the last piece may be shorter. The "whole" row passes its own
        // size, so it gives one piece.
        for (qsizetype at = 0; at < answer.size(); at += pieceSize)
            parser.feed(answer.mid(at, pieceSize));
        QCOMPARE(int(parser.state()), state);
        // rowCount counts the rows accepted before any break, so a broken answer can still report
        // 2.
        QCOMPARE(parser.rowCount(), rows);
        if (parser.state() == JetFrameParser::State::Finished) {
            QVERIFY(parser.ok());
            // Tables can be taken only from a finished answer. The NULL second text comes back as
            // an invalid QVariant.
            const QList<JetTable> tables = parser.takeTables();
            QCOMPARE(tables.size(), 1);
            QCOMPARE(tables[0].lastAutoNumber, 7);
            QCOMPARE(tables[0].rows, (QList<QVariantList>{{qint64(1), QStringLiteral("一")}, {qint64(2), QVariant()}}));
        }
    }

    void cancelLeavesTheRunDirectoryAsItWas()
    {
        // The login window works in this run directory, so the snapshot below covers every file it
        // could touch.
        TestRunDirectory run;
        writeFile(run.filePath(QStringLiteral("old.mdb")), fixture("intake-2019.mdb"));
        // The reader records its PID, sends some rows, then sleeps, so it is still alive when the
        // operator cancels.
        StandInReader reader("echo $$ > \"$HERE/pid\"\n" + SomeRowsThenSilence);
        const auto before = DirectorySnapshot(run.path());
        MessageBox::Script script;
        // The conversion question is answered Yes up front, because the scripted message box
        // answers whatever is shown next.
        script.answer(Answer::Yes);
        Login login;
        QVERIFY(login.window.prepare());

        // Once the progress shows rows, the operator cancels.
        QString progressShown;
        // Polls every 5 ms for the progress dialog, standing in for an operator watching the
        // screen.
        QTimer operatorWatching;
        connect(&operatorWatching, &QTimer::timeout, this, [&] {
            auto *progress = login.window.findChild<QProgressDialog *>(QStringLiteral("转换进度"));
            // It waits until the dialog is visible and shows 已读取 followed by a non-zero digit,
            // that is, at least one row read.
            if (!progress || !progress->isVisible() || !progress->labelText().contains(QRegularExpression(QStringLiteral("已读取 [1-9]"))))
                return;
            // The timer stops first, so the cancel is clicked only once.
            operatorWatching.stop();
            progressShown = progress->labelText();
            // The dialog's push button is taken to be its cancel button.
            auto *cancel = progress->findChild<QPushButton *>();
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        operatorWatching.start(5);
        // pick runs the whole conversion. The timer can only fire during it if the conversion
        // keeps processing events, which the check on progressShown confirms.
        login.pick(QStringLiteral("old.mdb"));
        // This also stops the timer if it never found the progress.
        operatorWatching.stop();

        QVERIFY2(!progressShown.isEmpty(), "no progress with a row count was shown");
        QCOMPARE(script.shown().size(), 1); // the question only: a cancel needs no answer
        // The cancel leaves no backup, no partial register and an unchanged old file.
        QCOMPARE(DirectorySnapshot(run.path()), before);
        // After the cancel no register is selected and no accounts are listed.
        QVERIFY(login.userNames().isEmpty());
        QCOMPARE(login.databases->currentIndex(), -1);
        const QString pid = QString::fromLatin1(FileBytes(reader.filePath(QStringLiteral("pid")))).trimmed();
        QVERIFY(!pid.isEmpty());
        // The reader, found through the PID it recorded, must no longer exist.
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + pid), "the reader outlived the cancel");
        // findChild also finds hidden children, so this shows the dialog was destroyed, not just
        // hidden.
        QVERIFY(!login.window.findChild<QProgressDialog *>(QStringLiteral("转换进度")));
    }
};

// QTEST_MAIN creates the application object that the login window and timers need, then runs the
// slots.
QTEST_MAIN(TestJetReader)
#include "test_jet_reader.moc"
