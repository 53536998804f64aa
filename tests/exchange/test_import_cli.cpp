// vanteo-cli import and export, run as a process the way scripts run them.
#include "support/CliProcess.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestServer.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

using namespace vanteo::test;

namespace {

// Two rows go in (one numbered by the register), one is refused: 1 is in the register.
const QByteArray ListWithOneRefusal = "学员编号,姓名,班级\n1,重名,甲班\n,新人,乙班\n9,另一位,\n";

// rows trainees, every other one without a 学员编号 (the register proposes the one after the row before).
QByteArray ListOfTrainees(int rows)
{
    QByteArray csv = "学员编号,姓名,交费金额\n";
    for (int i = 1; i <= rows; ++i)
        csv += (i % 2 ? QByteArray::number(100000 + i) : QByteArray()) + ",学员" + QByteArray::number(i) + ",4500\n";
    return csv;
}

} // namespace

// QTest runs each private slot as one test, and each test drives the CLI as a separate process
// through RunCli or QProcess, then checks the exit code, stdout, stderr and what the register
// stores.
class TestImportCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importReports_data();
    void importReports();
    void exportThenImportGivesTheSameRegister();
    void exportedCsvShowsFormulasAsText_data();
    void exportedCsvShowsFormulasAsText();
    void exportNeverOverwrites();
    void unreadableFileFailsAndWritesNothing();
    void feesThatAreNoAmountsAreRefused();
    void twoImportsAtOnceStoreEveryTraineeOnce_data();
    void twoImportsAtOnceStoreEveryTraineeOnce();
    void fullDiskIsNamedAndWritesNothing();
};

// The four rows cross text and CSV output with and without --dry-run, and "writes" says whether
// the register must change. Text output puts the summary, the ignored columns and the refusals all
// on stdout. CSV output puts the refusal table on stdout and moves the two summary lines to
// stderr.
void TestImportCli::importReports_data()
{
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<bool>("writes");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    const QString text = QStringLiteral("导入 2 行，拒绝 1 行\n忽略的栏目：班级\n第2行，学员编号“1”：学员编号已在登记册中\n");
    const QString csv = QStringLiteral("行号,学员编号,原因\n2,1,学员编号已在登记册中\n");
    const QString summary = QStringLiteral("导入 2 行，拒绝 1 行\n忽略的栏目：班级\n");
    QTest::newRow("text") << QStringList() << true << text << QString();
    QTest::newRow("dry run") << QStringList{QStringLiteral("--dry-run")} << false << text << QString();
    // This row passes the option as two arguments and the next row passes "--format=csv", so both
    // spellings are covered.
    QTest::newRow("csv") << QStringList{QStringLiteral("--format"), QStringLiteral("csv")} << true << csv << summary;
    QTest::newRow("csv, dry run") << QStringList{QStringLiteral("--format=csv"), QStringLiteral("--dry-run")} << false
                                  << csv << summary;
}

void TestImportCli::importReports()
{
    QFETCH(QStringList, options);
    QFETCH(bool, writes);
    QFETCH(QString, out);
    QFETCH(QString, err);
    TestRunDirectory dir;
    const QString registerPath = dir.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath, {TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
    QVERIFY(dir.writeFile(QStringLiteral("list.csv"), ListWithOneRefusal));
    const QByteArray before = FileBytes(registerPath);
    const CliRun run = RunCli(QStringList{QStringLiteral("import"), registerPath, dir.filePath(QStringLiteral("list.csv"))} + options);
    // Exit code 1 is expected in every row because one row is refused, and that includes the dry
    // runs.
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    if (writes) {
        // The expected order is the trainee who was already there, then the unnumbered row given
        // "2", then row "9". The refused duplicate "1" is not stored a second time.
        QCOMPARE(StoredColumn(registerPath, QStringLiteral("学员编号")), (QStringList{"1", "2", "9"}));
        QCOMPARE(StoredColumn(registerPath, QStringLiteral("姓名")), (QStringList{"甲", "新人", "另一位"}));
    } else {
        // A dry run must leave the register byte for byte as it was.
        QCOMPARE(FileBytes(registerPath), before);
    }
}

void TestImportCli::exportThenImportGivesTheSameRegister()
{
    TestRunDirectory dir;
    const QString source = dir.filePath(QStringLiteral("a.mdb"));
    QStringList first = TraineeFields(QStringLiteral("7"), QStringLiteral("张三"));
    // This value holds a comma, double quotes and a newline, so both the writer's quoting and the
    // reader's unquoting are exercised.
    first[28] = QStringLiteral("备注,有\"引号\"\n和换行");
    QVERIFY(MakeRegister(source, {first, TraineeFields(QStringLiteral("8"), QStringLiteral("李四"))}));
    // Each format exports the two trainees and imports them into a fresh empty register, so every
    // format must carry every row back unchanged.
    for (const QString &suffix : {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")}) {
        const QString file = dir.filePath(QStringLiteral("list.") + suffix);
        const CliRun exported = RunCli({QStringLiteral("export"), source, file});
        QCOMPARE(exported.exitCode, 0);
        // A separate target per suffix keeps one format's import from seeing rows stored by
        // another.
        const QString target = dir.filePath(QStringLiteral("b-%1.mdb").arg(suffix));
        QVERIFY(MakeRegister(target));
        const CliRun imported = RunCli({QStringLiteral("import"), target, file});
        QCOMPARE(imported.exitCode, 0);
        // The expected output has no ignored-columns line, so every column the export writes must
        // be one the import recognises.
        QCOMPARE(imported.out, QStringLiteral("导入 2 行，拒绝 0 行\n"));
        for (const QString &column : {QStringLiteral("学员编号"), QStringLiteral("姓名"), QStringLiteral("备注")})
            QCOMPARE(StoredColumn(target, column), StoredColumn(source, column));
    }
    // The header row holds the list's titles.
    QVERIFY(FileBytes(dir.filePath(QStringLiteral("list.csv"))).startsWith("学员编号,姓名,性别,车型,身份证号码,"));
}

// Each row pairs a stored remark with the exact bytes the CSV line must end with. An apostrophe is
// put in front of a leading =, +, @, tab, carriage return, or a minus that starts a formula. A
// value that already starts with an apostrophe gets a second one only when a formula character
// follows it. Plain negative numbers stay as they are.
void TestImportCli::exportedCsvShowsFormulasAsText_data()
{
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QByteArray>("written"); // the field as the CSV file holds it
    QTest::newRow("=") << QStringLiteral("=SUM(A1)") << QByteArray("'=SUM(A1)");
    QTest::newRow("+") << QStringLiteral("+1") << QByteArray("'+1");
    QTest::newRow("- formula") << QStringLiteral("-1+2") << QByteArray("'-1+2");
    QTest::newRow("@") << QStringLiteral("@x") << QByteArray("'@x");
    QTest::newRow("tab") << QStringLiteral("\tx") << QByteArray("'\tx");
    // A carriage return also forces the field into double quotes, so the expected bytes include
    // them.
    QTest::newRow("carriage return") << QStringLiteral("\rx") << QByteArray("\"'\rx\"");
    QTest::newRow("apostrophe before =") << QStringLiteral("'=x") << QByteArray("''=x");
    QTest::newRow("apostrophe before text") << QStringLiteral("'abc") << QByteArray("'abc");
    QTest::newRow("refund") << QStringLiteral("-200") << QByteArray("-200");
    QTest::newRow("negative decimal") << QStringLiteral("-20.5") << QByteArray("-20.5");
    QTest::newRow("plain text") << QStringLiteral("张三 a=b") << QByteArray("张三 a=b");
}

// A spreadsheet program must show such cells as text, and our import must read back what was stored.
void TestImportCli::exportedCsvShowsFormulasAsText()
{
    QFETCH(QString, remark);
    QFETCH(QByteArray, written);
    TestRunDirectory dir;
    const QString source = dir.filePath(QStringLiteral("a.mdb"));
    QStringList trainee = TraineeFields(QStringLiteral("7"), QStringLiteral("张三"));
    trainee[28] = remark; // 备注, the last column
    QVERIFY(MakeRegister(source, {trainee}));
    const QString file = dir.filePath(QStringLiteral("list.csv"));
    QCOMPARE(RunCli({QStringLiteral("export"), source, file}).exitCode, 0);
    const QByteArray bytes = FileBytes(file);
    // The check is on the file's tail because the remark is the last field of the only data row;
    // on failure, the last 40 bytes are printed.
    QVERIFY2(bytes.endsWith(',' + written + '\n'), bytes.right(40).constData());

    const QString target = dir.filePath(QStringLiteral("b.mdb"));
    QVERIFY(MakeRegister(target));
    const CliRun imported = RunCli({QStringLiteral("import"), target, file});
    // The import must strip the added apostrophe, so the stored remark equals the original in
    // every row, for example "'=x", which was written as "''=x".
    QCOMPARE(imported.out, QStringLiteral("导入 1 行，拒绝 0 行\n"));
    QCOMPARE(StoredColumn(target, QStringLiteral("备注")), QStringList{remark});
}

void TestImportCli::exportNeverOverwrites()
{
    TestRunDirectory dir;
    const QString source = dir.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(source, {TraineeFields(QStringLiteral("7"), QStringLiteral("张三"))}));
    QVERIFY(dir.writeFile(QStringLiteral("list.xlsx"), "mine"));
    const CliRun run = RunCli({QStringLiteral("export"), source, dir.filePath(QStringLiteral("list.xlsx"))});
    // The call must exit with code 2, write exactly one line to stderr, and leave the file's
    // "mine" contents untouched.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count(u'\n'), 1);
    QCOMPARE(FileBytes(dir.filePath(QStringLiteral("list.xlsx"))), QByteArray("mine"));
}

void TestImportCli::unreadableFileFailsAndWritesNothing()
{
    TestRunDirectory dir;
    const QString registerPath = dir.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath));
    const QByteArray before = FileBytes(registerPath);
    // The explicit length of 4 keeps the leading zero byte from ending the array early.
    QVERIFY(dir.writeFile(QStringLiteral("list.csv"), QByteArray("\x00\x01\x02\x03", 4)));
    const CliRun run = RunCli({QStringLiteral("import"), registerPath, dir.filePath(QStringLiteral("list.csv"))});
    // A file that cannot be read gives exit code 2, unlike the 1 given for refused rows. The one
    // error line names the file, and stdout stays empty.
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(QStringLiteral("list.csv")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(FileBytes(registerPath), before);
}

void TestImportCli::feesThatAreNoAmountsAreRefused()
{
    TestRunDirectory dir;
    const QString registerPath = dir.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath));
    QVERIFY(dir.writeFile(QStringLiteral("list.csv"),
                          "学员编号,姓名,交费金额,学杂费\n1,甲,四千五百,\n2,乙,4500.50,-200\n3,丙,4500,\"3,800\"\n"));
    const CliRun run = RunCli({QStringLiteral("import"), registerPath, dir.filePath(QStringLiteral("list.csv"))});
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, QStringLiteral("导入 1 行，拒绝 2 行\n"
                                     "第2行，学员编号“1”：“交费金额”不是金额：“四千五百”\n"
                                     "第4行，学员编号“3”：“学杂费”不是金额：“3,800”\n"));
    // Only 乙's fee is stored, and its text "4500.50" keeps both decimals.
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("交费金额")), QStringList{QStringLiteral("4500.50")});
}

void TestImportCli::twoImportsAtOnceStoreEveryTraineeOnce_data()
{
    QTest::addColumn<bool>("onServer");
    QTest::newRow("file") << false;
    QTest::newRow("server") << true;
}

// Both imports plan against the same register; whichever writes second must see what the first
// stored and refuse it, numbered rows and rows numbered by the register alike.
void TestImportCli::twoImportsAtOnceStoreEveryTraineeOnce()
{
    QFETCH(bool, onServer);
    constexpr int Rows = 3000;
    TestRunDirectory dir;
    QVERIFY(dir.writeFile(QStringLiteral("list.csv"), ListOfTrainees(Rows)));
    // Each of the three trials uses a fresh register, either a new server address or a new file r0
    // to r2, so the trials do not affect one another.
    for (int trial = 0; trial < 3; ++trial) {
        const QString target = onServer ? NewIntakeAddress() : dir.filePath(QStringLiteral("r%1.mdb").arg(trial));
        // The existing trainee "1" does not collide with the list's numbers 100001, 100003 and so
        // on.
        QVERIFY(MakeRegister(target, {TraineeFields(QStringLiteral("1"), QStringLiteral("老学员"))}));
        // Both processes are started before either is waited on, so the two imports run at the
        // same time.
        QProcess first, second;
        for (QProcess *import : {&first, &second})
            import->start(qEnvironmentVariable("VANTEO_CLI"),
                          {QStringLiteral("import"), target, dir.filePath(QStringLiteral("list.csv"))});
        QStringList summaries;
        for (QProcess *import : {&first, &second}) {
            // Each process gets up to two minutes. Exit codes 0 and 1 both pass, because the
            // second import reports refusals; any higher code fails the test and shows its stderr.
            QVERIFY(import->waitForFinished(120000));
            QVERIFY2(import->exitCode() <= 1, import->readAllStandardError().constData());
            // Only the first stdout line, the summary, is kept, and sorting then makes the
            // comparison independent of which process finished first.
            summaries.append(QString::fromUtf8(import->readAllStandardOutput()).section(u'\n', 0, 0));
        }
        summaries.sort();
        // One import must store all 3000 rows and the other must refuse all 3000, never a split
        // between them.
        QCOMPARE(summaries, (QStringList{QStringLiteral("导入 0 行，拒绝 3000 行"), QStringLiteral("导入 3000 行，拒绝 0 行")}));
        const QStringList numbers = StoredColumn(target, QStringLiteral("学员编号"));
        QCOMPARE(numbers.size(), Rows + 1);
        // There are 3001 numbers: the old trainee plus 3000 new ones. The set size catches any
        // number stored twice, including a proposed number handed out to both imports.
        QCOMPARE(QSet<QString>(numbers.cbegin(), numbers.cend()).size(), Rows + 1);
        const QStringList names = StoredColumn(target, QStringLiteral("姓名"));
        // The names 学员1 to 学员3000 plus 老学员 are all distinct, so 3001 distinct names means no
        // trainee was stored twice.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), Rows + 1);
    }
}

// A register on a disk with no room left: the import says so, and the register keeps what it held.
void TestImportCli::fullDiskIsNamedAndWritesNothing()
{
    TestRunDirectory dir;
    const QString registerPath = dir.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath, {TraineeFields(QStringLiteral("1"), QStringLiteral("老学员"))}));
    QVERIFY(dir.writeFile(QStringLiteral("list.csv"), ListOfTrainees(3000)));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("disk")));
    // A small disk of its own in a private mount namespace, filled up after the register went on it;
    // the register is copied back out afterwards to see what it holds.
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=1m tmpfs disk && cp a.mdb disk/a.mdb && (cat /dev/zero > disk/fill) 2>/dev/null;"
        "\"$0\" import disk/a.mdb list.csv; echo $? > status; cp disk/a.mdb after.mdb;"
        "if [ -e disk/a.mdb-journal ]; then cp disk/a.mdb-journal after.mdb-journal; fi");
    QProcess shell;
    shell.setWorkingDirectory(dir.path());
    // unshare -Urm maps the caller to root in a new user namespace with its own mounts, so the
    // tmpfs mount needs no privileges. The CLI path, given after the script, becomes $0 for sh -c.
    shell.start(QStringLiteral("unshare"), {QStringLiteral("-Urm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                            qEnvironmentVariable("VANTEO_CLI")});
    QVERIFY(shell.waitForFinished(120000));
    const QString err = QString::fromUtf8(shell.readAllStandardError());
    // The status file holds the CLI's exit code, written by echo $? inside the script.
    QCOMPARE(FileBytes(dir.filePath(QStringLiteral("status"))), QByteArray("2\n"));
    QCOMPARE(err.count(u'\n'), 1);
    QVERIFY2(err.contains(QStringLiteral("磁盘空间已满")), qPrintable(err));
    // Any journal was copied beside after.mdb, so reading it shows the state the failed import
    // left; only 老学员 may remain.
    QCOMPARE(StoredColumn(dir.filePath(QStringLiteral("after.mdb")), QStringLiteral("姓名")), QStringList{QStringLiteral("老学员")});
}

// The moc include supplies the Q_OBJECT code for a class declared inside a .cpp file.
QTEST_GUILESS_MAIN(TestImportCli)
#include "test_import_cli.moc"
