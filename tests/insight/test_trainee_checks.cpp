/*
 * Tests the trainee checks: ReadTraineeDate's reading of date texts, CheckTrainee's problems for
 * one trainee against a fixed today, CheckRegister's problems across a whole register file
 * including duplicates, and SaveWarnings' texts for a record about to be saved. Trainees are built
 * with the fixture's Trainee and Values helpers from "column=value" pairs and turned into cells
 * with CellsOf. Problems are compared as "code@column" strings in the order the checks report
 * them. Register tests first write a register file with MakeRegister in a run directory, then open
 * it with a DatabaseConnection.
 */
#include "InsightFixture.h"

#include "data/DatabaseConnection.h"
#include "insight/TraineeChecks.h"
#include "insight/TraineeDates.h"
#include "support/TestRunDirectory.h"

#include <QTest>

using namespace vanteo;
using namespace vanteo::test;

namespace {

// A fixed day, so births after today can be tested without depending on the clock; a birth in 2030
// lies after it.
const QDate today(2026, 12, 14);

// The problems of one trainee as "code@column", in report order.
QStringList problemsOf(const QStringList &fields)
{
    // Each problem becomes its code text and the name of its column from TraineeColumns, such as
    // 日期无效@登记日期, in the order CheckTrainee returns them.
    QStringList found;
    for (const TraineeProblem &problem : CheckTrainee(CellsOf(fields), today))
        found.append(ProblemCodeText(problem.code) + u'@' + TraineeColumns().at(problem.column).name);
    return found;
}

} // namespace

// Each _data slot feeds the slot of the same name one row at a time.
class TestTraineeChecks : public QObject
{
    Q_OBJECT

private slots:
    void readsDates_data();
    void readsDates();
    void checksIdNumbers_data();
    void checksIdNumbers();
    void checksDateOrder_data();
    void checksDateOrder();
    void explainsProblems();
    void checksRegisterWithDuplicates();
    void warnsBeforeSaving();
};

void TestTraineeChecks::readsDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected"); // empty, invalid, or the day yyyy-MM-dd

    // An empty text reads as empty, not as invalid.
    QTest::newRow("empty") << "" << "empty";
    QTest::newRow("dashes") << "2024-03-05" << "2024-03-05";
    // Month and day may have one digit, but the separator must be the same throughout, as the
    // mixed separators row shows.
    QTest::newRow("one digit month and day") << "2024-3-5" << "2024-03-05";
    QTest::newRow("slashes") << "2024/12/31" << "2024-12-31";
    QTest::newRow("mixed separators") << "2024-3/5" << "invalid";
    // A time after a single space is allowed and dropped; only the day is kept.
    QTest::newRow("with minutes") << "2024-3-5 8:30" << "2024-03-05";
    QTest::newRow("with seconds") << "2024-03-05 18:30:59" << "2024-03-05";
    // The time is still checked: hour 24 or a one digit minute makes the whole text invalid.
    QTest::newRow("hour out of range") << "2024-03-05 24:00" << "invalid";
    QTest::newRow("one digit minute") << "2024-03-05 8:3" << "invalid";
    // Anything beyond one space and a time, even a trailing space alone, is refused.
    QTest::newRow("two spaces before the time") << "2024-03-05  8:30" << "invalid";
    QTest::newRow("trailing space") << "2024-03-05 " << "invalid";
    // Only real calendar days pass: 29 February only in a leap year, no month 13 and no day 0.
    QTest::newRow("leap day") << "2024-2-29" << "2024-02-29";
    QTest::newRow("no leap day") << "2023-2-29" << "invalid";
    QTest::newRow("thirteenth month") << "2024-13-01" << "invalid";
    QTest::newRow("day zero") << "2024-01-00" << "invalid";
    QTest::newRow("three digit day") << "2024-01-011" << "invalid";
    // A four digit year in ASCII digits is needed, and year zero is refused too.
    QTest::newRow("two digit year") << "24-01-01" << "invalid";
    QTest::newRow("full-width digits") << "２０２４-01-01" << "invalid";
    QTest::newRow("chinese date") << "2024年1月1日" << "invalid";
    QTest::newRow("year zero") << "0000-01-01" << "invalid";
}

void TestTraineeChecks::readsDates()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const TraineeDate date = ReadTraineeDate(text);
    // Maps the three outcomes to one text, so each row's expected column can name any of them.
    const QString got = date.isEmpty() ? QStringLiteral("empty") : date.isInvalid() ? QStringLiteral("invalid")
                                                                                     : date.date.toString(u"yyyy-MM-dd");
    QCOMPARE(got, expected);
}

void TestTraineeChecks::checksIdNumbers_data()
{
    // values holds "column=value" pairs split by semicolons; expected holds the problems as
    // code@column in report order.
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none") << "" << QStringList();
    // 110105199003070017 is the good number used throughout; with 8 as its last character it fails
    // the check.
    QTest::newRow("good, male") << "身份证号=110105199003070017;性别=男" << QStringList();
    // A final X counts as a check character in either case.
    QTest::newRow("good, check X") << "身份证号=11010519491231002X;性别=女" << QStringList();
    QTest::newRow("good, check lowercase x") << "身份证号=11010519491231002x;性别=女" << QStringList();
    QTest::newRow("bad check character") << "身份证号=110105199003070018" << QStringList{"身份证校验位@身份证号"};
    // An X where a digit is due is reported as a check character problem, not a format one.
    QTest::newRow("X where a digit is due") << "身份证号=11010519900307001X" << QStringList{"身份证校验位@身份证号"};
    // Fifteen digit numbers carry no check character but are still checked for birth date and sex.
    QTest::newRow("fifteen digits") << "身份证号=110105900307123;性别=男" << QStringList();
    QTest::newRow("fifteen digits, sex differs") << "身份证号=110105900307123;性别=女" << QStringList{"性别不符@性别"};
    QTest::newRow("fifteen digits, no such day") << "身份证号=110105900231124" << QStringList{"身份证出生日期@身份证号"};
    // A wrong length, an X not at the end, an x on a fifteen digit number, full-width digits or a
    // trailing space is each a format problem.
    QTest::newRow("seventeen digits") << "身份证号=11010519900307001" << QStringList{"身份证号格式@身份证号"};
    QTest::newRow("X inside") << "身份证号=1101051990030X0017" << QStringList{"身份证号格式@身份证号"};
    QTest::newRow("fifteen with x") << "身份证号=11010590030712x" << QStringList{"身份证号格式@身份证号"};
    QTest::newRow("full-width digits") << "身份证号=１１０１０５１９９００３０７００１７" << QStringList{"身份证号格式@身份证号"};
    QTest::newRow("space after") << "身份证号=110105199003070017 " << QStringList{"身份证号格式@身份证号"};
    // Sex and birth date apply whatever the check character.
    QTest::newRow("no such day, good check") << "身份证号=440304199902290014"
                                             << QStringList{"身份证出生日期@身份证号"};
    // 2000 is a leap year, so 29 February passes where 1999 failed.
    QTest::newRow("leap day") << "身份证号=440304200002290014" << QStringList();
    QTest::newRow("sex differs, bad check") << "身份证号=110105199003070018;性别=女"
                                            << QStringList{"身份证校验位@身份证号", "性别不符@性别"};
    QTest::newRow("female number, 男") << "身份证号=110105199003070025;性别=男" << QStringList{"性别不符@性别"};
    // Only 男 and 女 are compared with the number; any other sex text raises nothing.
    QTest::newRow("other sex text") << "身份证号=110105199003070025;性别=未知" << QStringList();
    // A birth after today or after the registration day is a birth-date problem; the registration
    // day itself, even with a time, is not.
    QTest::newRow("born after today") << "身份证号=11010520300101001X" << QStringList{"身份证出生日期@身份证号"};
    QTest::newRow("born after registering") << "身份证号=110105199003070017;登记日期=1989-12-31"
                                            << QStringList{"身份证出生日期@身份证号"};
    QTest::newRow("born on the registration day") << "身份证号=110105199003070017;登记日期=1990-3-7 9:00" << QStringList();
    QTest::newRow("invalid registration date") << "身份证号=110105199003070017;登记日期=1989-02-30"
                                               << QStringList{"日期无效@登记日期"};
}

void TestTraineeChecks::checksIdNumbers()
{
    QFETCH(QString, values);
    QFETCH(QStringList, expected);
    // The record number and name stay fixed; only the listed columns vary between rows.
    QCOMPARE(problemsOf(Trainee("A1", "张三", Values(values))), expected);
}

void TestTraineeChecks::checksDateOrder_data()
{
    QTest::addColumn<QString>("values");
    QTest::addColumn<QStringList>("expected");

    // Each stage may be passed on its appointment day, and a time of day does not matter within
    // one day.
    QTest::newRow("all in order") << "登记日期=2024-1-1;科目1预约时间=2024-1-5;科目1合格时间=2024-1-5;桩考预约时间=2024-1-5 9:00;"
                                     "桩考合格时间=2024-2-1;场地预约时间=2024-2-1;场地合格时间=2024/2/3;"
                                     "路考预约时间=2024-3-1;路考合格时间=2024-3-1 16:00;出证日期=2024-3-2"
                                  << QStringList();
    // Stage dates before the registration day are flagged on their own columns; 交费日期 before it is
    // not.
    QTest::newRow("before registration") << "登记日期=2024-1-10;科目1预约时间=2024-1-9;出证日期=2023-12-31;交费日期=2024-1-1"
                                         << QStringList{"日期顺序@科目1预约时间", "日期顺序@出证日期"};
    QTest::newRow("pass before appointment") << "科目1预约时间=2024-1-9;科目1合格时间=2024-1-8"
                                             << QStringList{"日期顺序@科目1合格时间"};
    // Two reasons on one column make one line.
    QTest::newRow("pass before both") << "登记日期=2024-1-10;科目1预约时间=2024-1-12;科目1合格时间=2024-1-8"
                                      << QStringList{"日期顺序@科目1合格时间"};
    QTest::newRow("same day, different times") << "科目1预约时间=2024-1-9 15:00;科目1合格时间=2024-1-9 8:00" << QStringList();
    // A stage's appointment and pass must not come before the previous stage's pass.
    QTest::newRow("stage before previous pass") << "科目1合格时间=2024-2-1;桩考预约时间=2024-1-20;桩考合格时间=2024-1-31"
                                                << QStringList{"阶段顺序@桩考预约时间", "阶段顺序@桩考合格时间"};
    // A pass with the previous pass empty is flagged; an appointment with it empty is not.
    QTest::newRow("pass without previous pass") << "科目1预约时间=2024-1-1;桩考合格时间=2024-1-31"
                                                << QStringList{"阶段顺序@桩考合格时间"};
    QTest::newRow("appointment without previous pass") << "桩考预约时间=2024-1-31" << QStringList();
    // Only the stage just before counts: 路考 after 场地, though 桩考 is empty.
    QTest::newRow("compared with the stage before only") << "科目1合格时间=2024-1-1;场地合格时间=2024-2-1;路考合格时间=2024-3-1"
                                                         << QStringList{"阶段顺序@场地合格时间"};
    // An invalid earlier pass is not treated as empty: only its invalid date is reported, with no
    // stage-order problem on the later pass.
    QTest::newRow("invalid previous pass is not empty") << "科目1合格时间=2024-2-30;桩考合格时间=2024-1-31"
                                                        << QStringList{"日期无效@科目1合格时间"};
    // The invalid appointment is left out of the order checks, yet the pass is still compared with
    // the registration day.
    QTest::newRow("invalid date takes no part") << "登记日期=2024-1-10;科目1预约时间=2024-1-1 25:00;科目1合格时间=2024-1-2"
                                                << QStringList{"日期无效@科目1预约时间", "日期顺序@科目1合格时间"};
    // Invalid dates are reported in column order, not in the order written.
    QTest::newRow("invalid dates in column order") << "路考合格时间=x;登记日期=2024-1-32;交费日期=今天"
                                                   << QStringList{"日期无效@登记日期", "日期无效@交费日期",
                                                                  "日期无效@路考合格时间"};
    // Fees: an amount to the fen, or nothing; reported between the date order and the stage order.
    QTest::newRow("amounts") << "交费金额= ４５００.５ ;学杂费=-200" << QStringList();
    // Chinese numerals and thousands commas are not amounts; amount problems come before the
    // stage-order one.
    QTest::newRow("fees that are no amounts") << "交费金额=四千五百;学杂费=3,800;桩考合格时间=2024-1-31;科目1预约时间=2024-1-1"
                                              << QStringList{"金额无效@交费金额", "金额无效@学杂费", "阶段顺序@桩考合格时间"};
}

void TestTraineeChecks::checksDateOrder()
{
    QFETCH(QString, values);
    QFETCH(QStringList, expected);
    QCOMPARE(problemsOf(Trainee("A1", "张三", Values(values))), expected);
}

void TestTraineeChecks::explainsProblems()
{
    const QList<TraineeProblem> problems = CheckTrainee(
        CellsOf(Trainee("A1", "张三", Values("身份证号=110105199003070018;性别=女;科目1合格时间=2024-1-8;科目1预约时间=2024-1-9"))),
        today);
    QCOMPARE(problems.size(), 3);
    QCOMPARE(problems[0].explanation, QStringLiteral("校验位应为7"));
    QCOMPARE(problems[1].explanation, QStringLiteral("性别为女，身份证号为男"));
    QCOMPARE(problems[2].explanation, QStringLiteral("早于科目1预约时间"));
}

void TestTraineeChecks::checksRegisterWithDuplicates()
{
    TestRunDirectory run;
    const QString path = run.filePath("check.mdb");
    // Records are numbered from 1 in the order given: A1 appears twice, two trainees have no
    // trainee number, and records 1, 2 and 6 share an ID number that differs only in the case of
    // X.
    QVERIFY(MakeRegister(path, {Trainee("A1", "甲", Values("身份证号=11010519491231002X;登记日期=2024-13-1")),
                                Trainee("A2", "乙", Values("身份证号=11010519491231002x")),
                                Trainee("A1", "丙"),
                                Trainee("", "丁"),
                                Trainee("", "戊", Values("身份证号=110105199003070017")),
                                Trainee("A3", "己", Values("身份证号=11010519491231002X"))}));
    DatabaseConnection connection;
    QVERIFY(connection.open(path));
    bool ok = false;
    // ok reports whether the register could be read; problems come record by record, and within a
    // record in check order.
    const QList<RegisterProblem> problems = CheckRegister(connection, today, &ok);
    QVERIFY(ok);
    QStringList got;
    for (const RegisterProblem &found : problems)
        got.append(QStringLiteral("%1 %2 %3@%4 %5").arg(found.recordId).arg(found.name, ProblemCodeText(found.problem.code),
                                                        TraineeColumns().at(found.problem.column).name, found.problem.explanation));
    // Duplicates name the other records' numbers; empty trainee numbers are not duplicates of each
    // other, and record 5's ID number is shared with no one.
    const QStringList expected{
        "1 甲 日期无效@登记日期 「2024-13-1」不是有效日期",
        "1 甲 重复身份证号@身份证号 与编号 2、6 重复",
        "1 甲 重复学员编号@学员编号 与编号 3 重复",
        "2 乙 重复身份证号@身份证号 与编号 1、6 重复",
        "3 丙 重复学员编号@学员编号 与编号 1 重复",
        "6 己 重复身份证号@身份证号 与编号 1、2 重复",
    };
    QCOMPARE(got, expected);
}

void TestTraineeChecks::warnsBeforeSaving()
{
    TestRunDirectory run;
    const QString path = run.filePath("warn.mdb");
    // Record 1 holds the number with a lowercase x, which a new record with an uppercase X
    // duplicates.
    QVERIFY(MakeRegister(path, {Trainee("A1", "甲", Values("身份证号=11010519491231002x")), Trainee("A2", "乙")}));
    DatabaseConnection connection;
    QVERIFY(connection.open(path));

    // A new record with the same number, and a check character that is wrong.
    QCOMPARE(SaveWarnings(connection, Trainee("A3", "丙", Values("身份证号=11010519491231002X;登记日期=2024-2-30")), 0, today),
             (QStringList{"登记日期：日期无效（「2024-2-30」不是有效日期）", "身份证号：重复身份证号（与编号 1 重复）"}));
    // The record itself does not count as a duplicate of its own number.
    QCOMPARE(SaveWarnings(connection, Trainee("A1", "甲", Values("身份证号=11010519491231002X")), 1, today), QStringList());
    // Each warning reads column：code（explanation）; the third argument is the record's own number,
    // 0 for a new record.
    QCOMPARE(SaveWarnings(connection, Trainee("A2", "乙", Values("身份证号=110105199003070018")), 2, today),
             QStringList{"身份证号：身份证校验位（校验位应为7）"});
}

// The checks need no window, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestTraineeChecks)
#include "test_trainee_checks.moc"
