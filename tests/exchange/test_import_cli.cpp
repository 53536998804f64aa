// vanteo-cli import and export, run as a process the way scripts run them.
#include "support/CliProcess.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"

#include <QFile>
#include <QTest>

using namespace vanteo::test;

namespace {

// Two rows go in (one numbered by the register), one is refused: 1 is in the register.
const QByteArray ListWithOneRefusal = "学员编号,姓名,班级\n1,重名,甲班\n,新人,乙班\n9,另一位,\n";

} // namespace

class TestImportCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importReports_data();
    void importReports();
    void exportThenImportGivesTheSameRegister();
    void exportNeverOverwrites();
    void unreadableFileFailsAndWritesNothing();
};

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
    QCOMPARE(run.exitCode, 1);
    QCOMPARE(run.out, out);
    QCOMPARE(run.err, err);
    if (writes) {
        QCOMPARE(StoredColumn(registerPath, QStringLiteral("学员编号")), (QStringList{"1", "2", "9"}));
        QCOMPARE(StoredColumn(registerPath, QStringLiteral("姓名")), (QStringList{"甲", "新人", "另一位"}));
    } else {
        QCOMPARE(FileBytes(registerPath), before);
    }
}

void TestImportCli::exportThenImportGivesTheSameRegister()
{
    TestRunDirectory dir;
    const QString source = dir.filePath(QStringLiteral("a.mdb"));
    QStringList first = TraineeFields(QStringLiteral("7"), QStringLiteral("张三"));
    first[28] = QStringLiteral("备注,有\"引号\"\n和换行");
    QVERIFY(MakeRegister(source, {first, TraineeFields(QStringLiteral("8"), QStringLiteral("李四"))}));
    for (const QString &suffix : {QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("csv")}) {
        const QString file = dir.filePath(QStringLiteral("list.") + suffix);
        const CliRun exported = RunCli({QStringLiteral("export"), source, file});
        QCOMPARE(exported.exitCode, 0);
        const QString target = dir.filePath(QStringLiteral("b-%1.mdb").arg(suffix));
        QVERIFY(MakeRegister(target));
        const CliRun imported = RunCli({QStringLiteral("import"), target, file});
        QCOMPARE(imported.exitCode, 0);
        QCOMPARE(imported.out, QStringLiteral("导入 2 行，拒绝 0 行\n"));
        for (const QString &column : {QStringLiteral("学员编号"), QStringLiteral("姓名"), QStringLiteral("备注")})
            QCOMPARE(StoredColumn(target, column), StoredColumn(source, column));
    }
    // The header row holds the list's titles.
    QVERIFY(FileBytes(dir.filePath(QStringLiteral("list.csv"))).startsWith("学员编号,姓名,性别,车型,身份证号码,"));
}

void TestImportCli::exportNeverOverwrites()
{
    TestRunDirectory dir;
    const QString source = dir.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(source, {TraineeFields(QStringLiteral("7"), QStringLiteral("张三"))}));
    QVERIFY(dir.writeFile(QStringLiteral("list.xlsx"), "mine"));
    const CliRun run = RunCli({QStringLiteral("export"), source, dir.filePath(QStringLiteral("list.xlsx"))});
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
    QVERIFY(dir.writeFile(QStringLiteral("list.csv"), QByteArray("\x00\x01\x02\x03", 4)));
    const CliRun run = RunCli({QStringLiteral("import"), registerPath, dir.filePath(QStringLiteral("list.csv"))});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(run.err.count(u'\n'), 1);
    QVERIFY2(run.err.contains(QStringLiteral("list.csv")), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(FileBytes(registerPath), before);
}

QTEST_GUILESS_MAIN(TestImportCli)
#include "test_import_cli.moc"
