// The .xls reader as a process of its own: a workbook crafted to overrun libfreexl's buffers, and
// a reader that crashes, hangs, talks nonsense or too much, each end in a message for the clerk
// with nothing written; the program's side of the conversation checks every frame.
#include "exchange/ImportWindow.h"
#include "exchange/SheetRows.h"
#include "exchange/TraineeImport.h"
#include "exchange/XlsFileReader.h"
#include "exchange/XlsReadProtocol.h"
#include "SheetRowTexts.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/StandInProgram.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QTimer>

using namespace vanteo;
using namespace vanteo::test;

namespace {

// Directory holding the workbook fixtures, taken from the IMPORT_FIXTURES macro at compile time;
// each test joins a file name onto it.
const QString Fixtures = QStringLiteral(IMPORT_FIXTURES);

struct StandInReader : StandInProgram
{
    // Passes the variable name VANTEO_XLS_READER and the shell script body to StandInProgram; the
    // test cases give the body, and an empty body is the case where no reader can be found.
    explicit StandInReader(const QByteArray &body) : StandInProgram("VANTEO_XLS_READER", body) {}
};

// An answer as a reader would write it, with raw bytes after the writer's frames.
QByteArray answer(const std::function<void(XlsAnswerWriter &, QDataStream &)> &write)
{
    // Writer and raw stream share one in-memory buffer, so whatever the callback pushes through
    // raw lands after the frames the writer has produced so far, in call order.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    XlsAnswerWriter writer(&buffer);
    QDataStream raw(&buffer);
    write(writer, raw);
    return buffer.data();
}

} // namespace

// Covers both sides: ReadXls and TraineeImport running a reader process, and XlsAnswerParser
// decoding bytes fed to it directly.
class TestXlsReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Fails the whole run at once if the real reader is not executable, naming its path, since
        // the scripts below call it through REAL_READER.
        const QString reader = XlsReaderProgram();
        QVERIFY2(QFileInfo(reader).isExecutable(), qPrintable(reader));
        qputenv("REAL_READER", QFile::encodeName(reader));
    }

    // libfreexl writes past a stack buffer of its own on this file: the reader ends, the clerk
    // is told, and no import window opens.
    void craftedWorkbookIsToldAndNothingWritten()
    {
        MainWindowSession s;
        const QString registerPath = s.run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(MakeRegister(registerPath, {TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        QVERIFY(s.start());
        const QString crafted = Fixtures + QStringLiteral("/freexl-stack-overflow.xls");
        // Snapshot of the register's bytes, compared at the end to prove nothing was written.
        const QByteArray before = FileBytes(registerPath);
        Dialogs::Script dialogs;
        dialogs.answerOpenFileName(crafted);
        // Should the import window open, it is noted and closed.
        bool windowOpened = false;
        // The timer only fires while an event loop runs inside trigger, so it can catch a modal
        // ImportWindow that would otherwise block the test; it polls every 10 ms.
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, this, [&] {
            if (auto *window = qobject_cast<ImportWindow *>(QApplication::activeModalWidget())) {
                windowOpened = true;
                window->reject();
            }
        });
        watcher.start(10);
        QVERIFY(s.trigger(QStringLiteral("&I.导入Excel")));
        watcher.stop();
        // Both the text and the dialog title are checked, so a message that mentions damage under
        // another title still fails.
        QVERIFY2(s.lastMessage().contains(QStringLiteral("损坏")), qPrintable(s.lastMessage()));
        QCOMPARE(s.script.shown().last().title, QStringLiteral("导入失败"));
        QVERIFY(!windowOpened);
        QCOMPARE(FileBytes(registerPath), before);
    }

    void readerFailuresAreTold_data()
    {
        QTest::addColumn<QByteArray>("script"); // empty: no reader at all
        QTest::addColumn<QString>("message");
        const QString failed = QStringLiteral("文件可能已损坏，无法读取这个Excel 97-2003工作簿（读取时出错）。");
        QTest::newRow("crashes at once") << QByteArray("kill -SEGV $$") << failed;
        // Only the first 300 bytes of a real answer get through, so the program sees a partial but
        // valid start before the reader dies by signal.
        QTest::newRow("crashes after some rows") << QByteArray("\"$REAL_READER\" \"$@\" | head -c 300\nkill -SEGV $$") << failed;
        QTest::newRow("aborts") << QByteArray("kill -ABRT $$") << failed;
        QTest::newRow("ends without a word") << QByteArray("exit 0") << failed;
        QTest::newRow("answers nonsense") << QByteArray("echo 'no rows here'") << failed;
        // A complete, correct answer followed by exit code 3 must still be a failure: the exit
        // status counts, not just the bytes.
        QTest::newRow("answers, then fails") << QByteArray("\"$REAL_READER\" \"$@\"\nexit 3") << failed;
        // The missing-reader case expects its own message, unlike every other row.
        QTest::newRow("missing") << QByteArray() << QStringLiteral("找不到读取Excel 97-2003工作簿的程序");
    }

    void readerFailuresAreTold()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        StandInReader reader(script);
        if (script.isEmpty())
            qputenv("VANTEO_XLS_READER", QFile::encodeName(reader.filePath(QStringLiteral("no-such-reader"))));
        TestRunDirectory run;
        const QString registerPath = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(MakeRegister(registerPath, {TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        const QByteArray before = FileBytes(registerPath);
        TraineeImport import;
        QString error;
        QVERIFY(!import.read(Fixtures + QStringLiteral("/trainees.xls"), &error));
        QVERIFY2(error.contains(message), qPrintable(error));
        // No trainee may be accepted after a failed read, even when some rows arrived first.
        QCOMPARE(import.acceptedCount(), 0);
        QCOMPARE(FileBytes(registerPath), before);
    }

    void readerBeyondItsLimitsIsEnded_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("message");
        // A reader caught in a damaged file never answers; this one sleeps until it is ended.
        QTest::newRow("hangs") << QByteArray("echo $$ > \"$HERE/pid\"\nexec sleep 600") << QStringLiteral("读取超时");
        // The script sends the whole oversized answer and then sleeps, so the output limit has to
        // end it; the expected message is the too-much one, not the timeout.
        QTest::newRow("says too much") << QByteArray("echo $$ > \"$HERE/pid\"\ncat \"$HERE/answer\"\nexec sleep 600")
                                       << QStringLiteral("读出的数据远远超过文件本身的大小");
    }

    void readerBeyondItsLimitsIsEnded()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, message);
        StandInReader reader(script);
        XlsReadOptions options;
        // Short timeout keeps the hang case to about 1.5 s; outputPerFileByte of 0 makes the limit
        // 64 KiB whatever size the fixture has.
        options.timeoutMs = 1500;
        options.outputBase = 64 * 1024;
        options.outputPerFileByte = 0;
        // Well-formed rows, more of them than the limit allows.
        QFile endless(reader.filePath(QStringLiteral("answer")));
        QVERIFY(endless.open(QIODevice::WriteOnly));
        XlsAnswerWriter writer(&endless);
        // Rows go out with rising numbers, so every frame is well formed and only the total size
        // breaks the limit; the loop stops as soon as the file exceeds outputBase.
        for (quint32 row = 1; endless.size() <= options.outputBase; ++row)
            writer.row(row, {{0, QStringLiteral("同一行的字，一遍又一遍")}, {3, QStringLiteral("3200")}});
        endless.close();

        // Row 1 holding "before" is already in rows; comparing it afterwards shows a failed read
        // leaves earlier content and appends nothing.
        SheetRows rows;
        rows.startRow(1);
        rows.setCell(0, u"before");
        QString error;
        QVERIFY(!ReadXls(Fixtures + QStringLiteral("/trainees.xls"), rows, &error, options));
        QVERIFY2(error.contains(message), qPrintable(error));
        QCOMPARE(SheetRowTexts(rows), (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("before")}}));
        // The script wrote its own pid; no /proc entry for it means the process was ended, not
        // left behind.
        const QString pid = QString::fromLatin1(FileBytes(reader.filePath(QStringLiteral("pid")))).trimmed();
        QVERIFY(!pid.isEmpty());
        QVERIFY2(!QFileInfo::exists(QStringLiteral("/proc/") + pid), "the reader outlived its limit");
    }

    // The program's side, on answers a reader led astray could give.
    void answersAreCheckedFrameByFrame_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("pieceSize");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("rowCount");
        // The third member true on the second cell of row 3 is what lostDigits reports later for
        // that cell.
        const auto twoRows = [](XlsAnswerWriter &writer, QDataStream &) {
            writer.row(1, {{0, QStringLiteral("姓名")}, {2, QStringLiteral("班级")}});
            writer.row(3, {{1, QStringLiteral("张三")}, {2, QStringLiteral("110101199001011000"), true}});
        };
        const QByteArray whole = answer([&](XlsAnswerWriter &writer, QDataStream &raw) {
            twoRows(writer, raw);
            writer.finish(XlsRefusal::None);
        });
        const int finished = int(XlsAnswerParser::State::Finished);
        const int broken = int(XlsAnswerParser::State::Broken);
        const int reading = int(XlsAnswerParser::State::Reading);
        QTest::newRow("whole") << whole << int(whole.size()) << finished << 2;
        QTest::newRow("byte by byte") << whole << 1 << finished << 2;
        // Cut short in the final frame, the parser keeps waiting and keeps the two rows it has
        // already finished.
        QTest::newRow("cut short") << whole.chopped(2) << 100 << reading << 2;
        // One stray byte after the finish frame breaks the answer, though rows already taken stay.
        QTest::newRow("more after the end") << whole + "x" << 100 << broken << 2;
        QTest::newRow("a text claims 2 GB") << answer([&](XlsAnswerWriter &writer, QDataStream &raw) {
            twoRows(writer, raw);
            // A declared length this large leaves the parser waiting for more bytes, so state
            // stays Reading, not Broken.
            raw << quint8(1) << quint32(4) << quint16(1) << quint16(0) << quint8(0) << quint32(0x7ffffffe) << quint32(0);
        }) << 100 << reading << 2;
        QTest::newRow("a text of odd length") << answer([&](XlsAnswerWriter &writer, QDataStream &raw) {
            twoRows(writer, raw);
            raw << quint8(1) << quint32(4) << quint16(1) << quint16(0) << quint8(0) << quint32(3) << quint32(0);
        }) << 100 << broken << 2;
        // Row 2 after row 3 breaks it; the two earlier rows stay counted.
        QTest::newRow("rows out of order") << answer([&](XlsAnswerWriter &writer, QDataStream &raw) {
            twoRows(writer, raw);
            writer.row(2, {{0, QStringLiteral("李四")}});
        }) << 100 << broken << 2;
        // Cells must come in rising column order within a row; a broken row adds nothing, so the
        // count is 0.
        QTest::newRow("columns out of order") << answer([](XlsAnswerWriter &writer, QDataStream &) {
            writer.row(1, {{2, QStringLiteral("甲")}, {1, QStringLiteral("乙")}});
        }) << 100 << broken << 0;
        // Column 256 is refused, as is row 65537 and an empty cell text below.
        QTest::newRow("a column past the sheet") << answer([](XlsAnswerWriter &writer, QDataStream &) {
            writer.row(1, {{256, QStringLiteral("甲")}});
        }) << 100 << broken << 0;
        QTest::newRow("a row past the sheet") << answer([](XlsAnswerWriter &writer, QDataStream &) {
            writer.row(65537, {{0, QStringLiteral("甲")}});
        }) << 100 << broken << 0;
        QTest::newRow("an empty cell") << answer([](XlsAnswerWriter &writer, QDataStream &) {
            writer.row(1, {{0, QString()}});
        }) << 100 << broken << 0;
        QTest::newRow("a mark no reader gives") << answer([](XlsAnswerWriter &, QDataStream &raw) {
            raw << quint8(1) << quint32(1) << quint16(1) << quint16(0) << quint8(2) << QStringLiteral("甲");
        }) << 100 << broken << 0;
        QTest::newRow("a refusal no reader gives") << answer([](XlsAnswerWriter &, QDataStream &raw) {
            raw << quint8(2) << quint8(99);
        }) << 100 << broken << 0;
        // Plain text, such as a reader that printed something else, is not taken as an answer.
        QTest::newRow("not our answer") << QByteArray("no rows here\n") << 100 << broken << 0;
    }

    // A later sheet whose first row repeats the first sheet's titles continues the list without
    // that row; one with other titles is left out and named.
    void laterSheetsWithTheSameTitlesContinueTheList()
    {
        const XlsCell name{0, QStringLiteral("姓名")};
        const XlsCell number{1, QStringLiteral("学员编号")};
        // Sheet1 sets the titles; 统计 differs in column 1; Sheet2 repeats them, but on row 2; 空表
        // has no rows.
        const QByteArray bytes = answer([&](XlsAnswerWriter &writer, QDataStream &) {
            writer.sheet(QStringLiteral("Sheet1"));
            writer.row(1, {name, number});
            writer.row(2, {{0, QStringLiteral("张三")}});
            writer.sheet(QStringLiteral("统计"));
            writer.row(1, {name, {1, QStringLiteral("人数")}});
            writer.row(2, {{0, QStringLiteral("合计")}});
            writer.sheet(QStringLiteral("Sheet2"));
            writer.row(2, {name, number});
            writer.row(5, {{1, QStringLiteral("0007")}});
            writer.sheet(QStringLiteral("空表"));
            writer.finish(XlsRefusal::None);
        });
        SheetRows rows;
        XlsAnswerParser parser(rows);
        parser.feed(bytes);
        QCOMPARE(parser.state(), XlsAnswerParser::State::Finished);
        // Sheet2's title row is dropped and its row 5 keeps its own number, so the list reads rows
        // 1, 2 and 5; 统计's rows never appear.
        QCOMPARE(SheetRowTexts(rows), (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("姓名"), QStringLiteral("学员编号")},
                                                  {QStringLiteral("2"), QStringLiteral("张三")},
                                                  {QStringLiteral("5"), QString(), QStringLiteral("0007")}}));
        // sheetName takes a row index: index 1, Sheet1's row 2, gives an empty name, while index
        // 2, Sheet2's row 5, gives Sheet2.
        QCOMPARE(rows.sheetName(1), QString());
        QCOMPARE(rows.sheetName(2), QStringLiteral("Sheet2"));
        // Only 统计 is named as left out; the empty sheet 空表 is not listed.
        QCOMPARE(rows.leftOutSheets(), QStringList{QStringLiteral("统计")});
    }

    void answersAreCheckedFrameByFrame()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, pieceSize);
        QFETCH(int, state);
        QFETCH(int, rowCount);
        SheetRows rows;
        XlsAnswerParser parser(rows);
        // The parser must carry a partial frame across feeds; with pieceSize 1 every frame is
        // split at every byte, and the last piece may be shorter.
        for (qsizetype at = 0; at < bytes.size(); at += pieceSize)
            parser.feed(bytes.mid(at, pieceSize));
        QCOMPARE(int(parser.state()), state);
        QCOMPARE(rows.rowCount(), rowCount);
        // Cell contents are checked only for finished answers; the other cases compare state and
        // row count.
        if (parser.state() == XlsAnswerParser::State::Finished) {
            QCOMPARE(parser.refusal(), XlsRefusal::None);
            QCOMPARE(SheetRowTexts(rows), (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("姓名"), QString(), QStringLiteral("班级")},
                                                      {QStringLiteral("3"), QString(), QStringLiteral("张三"), QStringLiteral("110101199001011000")}}));
            // lostDigits takes a row index and a column: index 1 is sheet row 3, and only its
            // column 2, the 18-digit number flagged true, is marked.
            QVERIFY(rows.lostDigits(1, 2));
            QVERIFY(!rows.lostDigits(1, 1));
        }
    }
};

// QTEST_MAIN supplies main(), running initTestCase first and then each test slot with its _data
// rows.
QTEST_MAIN(TestXlsReader)
#include "test_xls_reader.moc"
