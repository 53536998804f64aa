/*
 * Runs the command-line tool as a child process against registers built in a fresh run directory,
 * and checks its exact output and exit status. Each test writes .mdb files with MakeRegister from
 * Trainee and Values rows, then calls RunCli with the run directory as the working directory, so
 * bare file names resolve there. The tests assert these exit statuses: 1 when check finds
 * problems, 0 when it finds none, and 2 for bad arguments or a register that cannot be read. With
 * status 2, nothing goes to standard output and standard error starts with "vanteo-cli: ".
 */
#include "InsightFixture.h"

#include "support/CliProcess.h"
#include "support/TestRunDirectory.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace vanteo::test;

class TestInsightCli : public QObject
{
    Q_OBJECT

private slots:
    void checkWritesCsv();
    void checkCleanRegister();
    void statsOfSeveralRegisters();
    void statsAsJson();
    void refusesBadArguments_data();
    void refusesBadArguments();
};

void TestInsightCli::checkWritesCsv()
{
    TestRunDirectory run;
    // Two rows share the number A1. The last two identity numbers differ only in the case of the
    // final x, yet they are reported as duplicates of each other, so that comparison ignores case.
    QVERIFY(MakeRegister(run.filePath("a.mdb"),
                         {Trainee("A1", "张三", Values("身份证号=110105199003070018;性别=女;登记日期=2024-1-10;科目1预约时间=2024-1-9")),
                          Trainee("A2", "李,四", Values("身份证号=11010519900307001x;桩考合格时间=2024-1-2;出证日期=2024-2-31;交费金额=4500元")),
                          Trainee("A1", "王五", Values("身份证号=11010519900307001X"))}));
    // Here "--format" and "csv" are separate arguments after the register. checkCleanRegister uses
    // the "--format=csv" spelling before it, so both spellings and both orders are accepted.
    const CliRun result = RunCli({"check", "a.mdb", "--format", "csv"}, run.path());
    QCOMPARE(result.exitCode, 1);
    // Finding problems sets status 1 but writes nothing to standard error.
    QCOMPARE(result.err, QString());
    // Within each row the field problems come first, then duplicate identity number, then
    // duplicate trainee number. A name containing a comma is quoted in CSV.
    QCOMPARE(result.out, QStringLiteral("编号,学员编号,姓名,栏目,问题,说明\n"
                                        "1,A1,张三,身份证号,身份证校验位,校验位应为7\n"
                                        "1,A1,张三,性别,性别不符,性别为女，身份证号为男\n"
                                        "1,A1,张三,科目1预约时间,日期顺序,早于登记日期\n"
                                        "1,A1,张三,学员编号,重复学员编号,与编号 3 重复\n"
                                        "2,A2,\"李,四\",身份证号,身份证校验位,校验位应为7\n"
                                        "2,A2,\"李,四\",出证日期,日期无效,「2024-2-31」不是有效日期\n"
                                        "2,A2,\"李,四\",交费金额,金额无效,「4500元」不是金额\n"
                                        "2,A2,\"李,四\",桩考合格时间,阶段顺序,科目1合格时间为空\n"
                                        "2,A2,\"李,四\",身份证号,重复身份证号,与编号 3 重复\n"
                                        "3,A1,王五,身份证号,身份证校验位,校验位应为7\n"
                                        "3,A1,王五,身份证号,重复身份证号,与编号 2 重复\n"
                                        "3,A1,王五,学员编号,重复学员编号,与编号 1 重复\n"));
    // The text form reports the same problems and the same exit status.
    const CliRun text = RunCli({"check", "a.mdb"}, run.path());
    QCOMPARE(text.exitCode, 1);
    // In the text form the same name appears unquoted, inside full-width brackets after the row
    // number.
    QVERIFY2(text.out.contains("编号 2（A2 李,四）出证日期：日期无效"), qPrintable(text.out));
}

void TestInsightCli::checkCleanRegister()
{
    TestRunDirectory run;
    // The same identity number as in checkWritesCsv except its last digit, with the sex given as
    // 男, so nothing is reported.
    QVERIFY(MakeRegister(run.filePath("clean.mdb"), {Trainee("A1", "张三", Values("身份证号=110105199003070017;性别=男"))}));
    const CliRun result = RunCli({"check", "--format=csv", "clean.mdb"}, run.path());
    QCOMPARE(result.exitCode, 0);
    // A clean register still prints the CSV header line.
    QCOMPARE(result.out, QStringLiteral("编号,学员编号,姓名,栏目,问题,说明\n"));
}

void TestInsightCli::statsOfSeveralRegisters()
{
    TestRunDirectory run;
    QVERIFY(MakeRegister(run.filePath("a.mdb"), {Trainee("A1", "甲", Values("车型=C1;交费金额=100;科目1预约时间=2024-1-1;科目1合格时间=2024-1-1;登记日期=2024-1-1"))}));
    // B1's instructor is a character outside the BMP, which exercises code-point ordering of
    // groups. B2 has no fee and no instructor.
    QVERIFY(MakeRegister(run.filePath("b.mdb"), {Trainee("B1", "乙", Values("车型=C1;交费金额=50;科目1预约时间=2024-1-1;教练员=𠀀")),
                                                  Trainee("B2", "丙", Values("车型=C2;科目1预约时间=2024-1-1;登记日期=2024-2-1"))}));
    const CliRun result = RunCli({"stats", "a.mdb", "b.mdb", "--format", "csv"}, run.path());
    QCOMPARE(result.exitCode, 0);
    const QStringList lines = result.out.split(u'\n');
    QCOMPARE(lines.first(), QStringLiteral("登记册,维度,分组,指标,值"));
    // Splitting on '\n' leaves an empty last element only if the output ends with a line end.
    QCOMPARE(lines.last(), QString()); // every record ends with a line end
    QCOMPARE(lines[1], QStringLiteral("a.mdb,全部,,人数,1"));
    // All of a.mdb's figures come before b.mdb's. The registration-month lines are near the end of
    // a register's block.
    QCOMPARE(lines.indexOf("b.mdb,全部,,人数,2") > lines.indexOf("a.mdb,登记月份,2024-01,学杂费合计,0"), true);

    // The sum is one register of all rows: counts add, rates come from the summed counts.
    const qsizetype total = lines.indexOf("合计,全部,,人数,3");
    // The 合计 block starts after b.mdb's last figures.
    QVERIFY(total > lines.indexOf("b.mdb,登记月份,（无效日期）,学杂费合计,0"));
    const QStringList sum = lines.mid(total);
    // 150 = 100 + 50, and B2's empty fee adds nothing. The rate 33.3 is 1 pass out of 3
    // appointments; averaging the two registers' rates (100 and 0) would give 50. No register has
    // a 桩考 appointment, so that rate has no divisor and its value is empty.
    for (const char *line : {"合计,全部,,交费金额合计,150", "合计,全部,,科目1预约人数,3", "合计,全部,,科目1合格人数,1",
                             "合计,全部,,科目1合格率,33.3", "合计,全部,,桩考合格率,", "合计,车型,C1,交费金额合计,150"})
        QVERIFY2(sum.contains(QString::fromUtf8(line)), line);
    // A1 and B2 have no instructor and fall in the （空） group. （空） sorts before 𠀀 because U+FF08
    // precedes U+20000.
    QCOMPARE(sum.filter(",教练员,").filter(",人数,"),
             (QStringList{"合计,教练员,（空）,人数,2", "合计,教练员,𠀀,人数,1"}));
    // A1 falls in 2024-01 and B2 in 2024-02. B1 has no registration date and counts under （无效日期）.
    QCOMPARE(sum.filter(",登记月份,").filter(",人数,"),
             (QStringList{"合计,登记月份,2024-01,人数,1", "合计,登记月份,2024-02,人数,1", "合计,登记月份,（无效日期）,人数,1"}));

    // One register: no sum.
    const CliRun single = RunCli({"stats", "a.mdb", "--format", "csv"}, run.path());
    QCOMPARE(single.exitCode, 0);
    // The 合计 block appears only when more than one register is given.
    QVERIFY(!single.out.contains("\n合计,"));
}

void TestInsightCli::statsAsJson()
{
    TestRunDirectory run;
    QVERIFY(MakeRegister(run.filePath("a.mdb"), {Trainee("A1", "甲", Values("科目1预约时间=2024-1-1;科目1合格时间=2024-1-1;交费金额=3200"))}));
    const CliRun result = RunCli({"stats", "--format", "json", "a.mdb"}, run.path());
    QCOMPARE(result.exitCode, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out.toUtf8(), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    // The figures are an array under the top-level key 统计, each with 登记册, 指标 and 值.
    const QJsonArray figures = document.object().value("统计").toArray();
    QVERIFY(!figures.isEmpty());
    const QJsonObject first = figures.first().toObject();
    QCOMPARE(first.value("登记册").toString(), QStringLiteral("a.mdb"));
    QCOMPARE(first.value("指标").toString(), QStringLiteral("人数"));
    QCOMPARE(first.value("值").toInteger(), 1);
    // Index 1 is the fee total, matching the order 人数, 交费金额合计, 学杂费合计, 出证人数, then each stage's
    // appointments, passes and rate, so 科目1合格率 is at index 6.
    QCOMPARE(figures[1].toObject().value("值").toInteger(), 3200);
    QCOMPARE(figures[6].toObject().value("指标").toString(), QStringLiteral("科目1合格率"));
    // In JSON a rate is a number, not the text "100.0" used in CSV.
    QCOMPARE(figures[6].toObject().value("值").toDouble(), 100.0);
    // An empty rate becomes JSON null.
    QVERIFY(figures[9].toObject().value("值").isNull()); // 桩考合格率 without appointments
}

void TestInsightCli::refusesBadArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("check without register") << QStringList{"check"};
    // check takes exactly one register, even when the same file is named twice.
    QTest::newRow("check of two") << QStringList{"check", "a.mdb", "a.mdb"};
    // json is accepted for stats but not for check.
    QTest::newRow("check as json") << QStringList{"check", "a.mdb", "--format", "json"};
    QTest::newRow("format without value") << QStringList{"stats", "a.mdb", "--format"};
    QTest::newRow("unknown option") << QStringList{"stats", "a.mdb", "--all"};
    QTest::newRow("stats without register") << QStringList{"stats", "--format", "csv"};
    QTest::newRow("missing register") << QStringList{"check", "missing.mdb"};
    // Nothing is written for the first register when a later one cannot be opened.
    QTest::newRow("one of several missing") << QStringList{"stats", "a.mdb", "missing.mdb"};
    // The file exists but holds plain text, so opening it as a register fails.
    QTest::newRow("not a register") << QStringList{"stats", "notes.mdb"};
}

void TestInsightCli::refusesBadArguments()
{
    QFETCH(QStringList, arguments);
    TestRunDirectory run;
    // a.mdb exists, so each case fails for its stated reason and not because the register is
    // missing.
    QVERIFY(MakeRegister(run.filePath("a.mdb"), {Trainee("A1", "甲")}));
    QVERIFY(run.writeFile("notes.mdb", "not a register at all"));
    const CliRun result = RunCli(arguments, run.path());
    QCOMPARE(result.exitCode, 2);
    QCOMPARE(result.out, QString());
    QVERIFY(result.err.startsWith("vanteo-cli: "));
}

QTEST_GUILESS_MAIN(TestInsightCli)
#include "test_insight_cli.moc"
