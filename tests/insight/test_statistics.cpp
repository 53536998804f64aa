/*
 * Tests the statistics and upcoming-exam computations directly on registers and tallies, with no
 * window or process. Rate text is checked for rounding and empty divisors. A small register is
 * tallied through a DatabaseConnection and compared as "dimension,group,measure,value" lines from
 * StatisticsLines. Separate tallies are added and compared with one tally of all rows. Groups are
 * ordered by code point, and upcoming exams are found from a fixed day, so these results do not
 * depend on today's date.
 */
#include "InsightFixture.h"

#include "data/DatabaseConnection.h"
#include "insight/Statistics.h"
#include "insight/UpcomingExams.h"
#include "support/TestRunDirectory.h"

#include <QTest>

using namespace vanteo;
using namespace vanteo::test;

namespace {

// Five trainees whose figures are worked out by hand in talliesSmallRegister.
QList<QStringList> smallRegister()
{
    // Worked totals: fees 5200 = 3000 + 1500 (the 元 is ignored here) + 800 − 100. 学杂费 250 = 200 +
    // 50, and abc adds nothing. 科目1 passes are A1, A2 and A4, 3 of 5, giving 60.0. 场地 passes are
    // A1 and A4 of the three booked, giving 66.7.
    return {
        Trainee("A1", "甲", Values("车型=C1;教练员=王;招生员=李;登记日期=2024-01-05;交费金额=3000;学杂费=200;"
                                  "科目1预约时间=2024-1-10;科目1合格时间=2024-1-10;桩考预约时间=2024-2-1;桩考合格时间=2024-2-1;"
                                  "场地预约时间=2024-3-1;场地合格时间=2024-3-1;路考预约时间=2024-4-1;路考合格时间=2024-4-1;"
                                  "出证日期=2024-4-2")),
        Trainee("A2", "乙", Values("车型=C1;教练员=王;登记日期=2024-1-20;交费金额=1500元;"
                                  "科目1预约时间=2024-1-25;科目1合格时间=2024-1-25;场地预约时间=2024-3-5")),
        Trainee("A3", "丙", Values("教练员=赵;招生员=李;登记日期=2024-02-30;交费金额= 800;学杂费=abc;科目1预约时间=2024-3-1")),
        Trainee("A4", "丁", Values("车型=C2;招生员=张;登记日期=2024/2/3 10:00;交费金额=-100;学杂费=50;"
                                  "科目1预约时间=2024-2-5;科目1合格时间=2024-2-5;桩考预约时间=2024-2-8;"
                                  "场地预约时间=2024-3-9;场地合格时间=2024-3-9;路考预约时间=2024-4-9")),
        // Filled counts, valid or not.
        Trainee("A5", "戊", Values("车型=C1;教练员=王;科目1预约时间=下周")),
    };
}

// Turns the tally into one comma-joined line per figure, in StatisticsLines order.
QStringList linesOf(const StatisticsTally &tally)
{
    QStringList lines;
    for (const StatisticsLine &line : StatisticsLines(tally))
        lines.append(QStringList{line.dimension, line.group, line.measure, line.value}.join(u','));
    return lines;
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT

private slots:
    void roundsRates_data();
    void roundsRates();
    void talliesSmallRegister();
    void addsTalliesAsOneRegister();
    void ordersGroupsByCodePoint();
    void findsUpcomingExams();
};

void TestStatistics::roundsRates_data()
{
    QTest::addColumn<int>("passed");
    QTest::addColumn<int>("appointed");
    QTest::addColumn<QString>("rate");

    // 7 of 8 is exactly 87.5, so no rounding is needed.
    QTest::newRow("seven of eight") << 7 << 8 << "87.5";
    QTest::newRow("all") << 5 << 5 << "100.0";
    QTest::newRow("none") << 0 << 5 << "0.0";
    // A zero divisor gives empty text, not 0.0.
    QTest::newRow("no divisor") << 1 << 0 << "";
    QTest::newRow("a third") << 1 << 3 << "33.3";
    QTest::newRow("two thirds") << 2 << 3 << "66.7";
    // Halves round up: 6.25 gives 6.3 and 18.75 gives 18.8.
    QTest::newRow("half up 6.25") << 1 << 16 << "6.3";
    QTest::newRow("half up 18.75") << 3 << 16 << "18.8";
    QTest::newRow("half up 1.25") << 1 << 80 << "1.3";
    // 31/2500 is 1.24, which rounds down.
    QTest::newRow("below half 1.24") << 31 << 2500 << "1.2";
    // Rates are not capped at 100.
    QTest::newRow("more passed than appointed") << 3 << 2 << "150.0";
}

void TestStatistics::roundsRates()
{
    QFETCH(int, passed);
    QFETCH(int, appointed);
    QFETCH(QString, rate);
    QCOMPARE(RateText(passed, appointed), rate);
}

void TestStatistics::talliesSmallRegister()
{
    TestRunDirectory run;
    const QString path = run.filePath("small.mdb");
    QVERIFY(MakeRegister(path, smallRegister()));
    DatabaseConnection connection;
    QVERIFY(connection.open(path));
    StatisticsTally tally;
    QVERIFY(TallyRegister(connection, tally));

    // Months: A1 and A2 fall in 2024-01, with fees 4500 and 学杂费 200. A4's "2024/2/3 10:00" is a
    // valid 2024-02 date. A3's 2024-02-30 and A5's empty date count as invalid, with fees 800.
    // Instructor 王 covers A1, A2 and A5: 场地 1 of 2 gives 50.0 and 路考 1 of 1 gives 100.0. 赵 has no
    // appointments, so both rates are empty.
    const QStringList expected{
        "全部,,人数,5", "全部,,交费金额合计,5200", "全部,,学杂费合计,250", "全部,,出证人数,1",
        "全部,,科目1预约人数,5", "全部,,科目1合格人数,3", "全部,,科目1合格率,60.0",
        "全部,,桩考预约人数,2", "全部,,桩考合格人数,1", "全部,,桩考合格率,50.0",
        "全部,,场地预约人数,3", "全部,,场地合格人数,2", "全部,,场地合格率,66.7",
        "全部,,路考预约人数,2", "全部,,路考合格人数,1", "全部,,路考合格率,50.0",
        "车型,C1,人数,3", "车型,C1,交费金额合计,4500", "车型,C1,科目1合格人数,2", "车型,C1,桩考合格人数,1",
        "车型,C1,场地合格人数,1", "车型,C1,路考合格人数,1",
        "车型,C2,人数,1", "车型,C2,交费金额合计,-100", "车型,C2,科目1合格人数,1", "车型,C2,桩考合格人数,0",
        "车型,C2,场地合格人数,1", "车型,C2,路考合格人数,0",
        "车型,（空）,人数,1", "车型,（空）,交费金额合计,800", "车型,（空）,科目1合格人数,0", "车型,（空）,桩考合格人数,0",
        "车型,（空）,场地合格人数,0", "车型,（空）,路考合格人数,0",
        "教练员,王,人数,3", "教练员,王,场地合格人数,1", "教练员,王,路考合格人数,1", "教练员,王,场地合格率,50.0",
        "教练员,王,路考合格率,100.0",
        "教练员,赵,人数,1", "教练员,赵,场地合格人数,0", "教练员,赵,路考合格人数,0", "教练员,赵,场地合格率,",
        "教练员,赵,路考合格率,",
        "教练员,（空）,人数,1", "教练员,（空）,场地合格人数,1", "教练员,（空）,路考合格人数,0",
        "教练员,（空）,场地合格率,100.0", "教练员,（空）,路考合格率,0.0",
        "招生员,张,人数,1", "招生员,张,交费金额合计,-100", "招生员,张,学杂费合计,50",
        "招生员,李,人数,2", "招生员,李,交费金额合计,3800", "招生员,李,学杂费合计,200",
        "招生员,（空）,人数,2", "招生员,（空）,交费金额合计,1500", "招生员,（空）,学杂费合计,0",
        "登记月份,2024-01,人数,2", "登记月份,2024-01,交费金额合计,4500", "登记月份,2024-01,学杂费合计,200",
        "登记月份,2024-02,人数,1", "登记月份,2024-02,交费金额合计,-100", "登记月份,2024-02,学杂费合计,50",
        "登记月份,（无效日期）,人数,2", "登记月份,（无效日期）,交费金额合计,800", "登记月份,（无效日期）,学杂费合计,0",
    };
    QCOMPARE(linesOf(tally), expected);
}

void TestStatistics::addsTalliesAsOneRegister()
{
    // Rates of the sum come from the summed counts, not from the two rates.
    StatisticsTally first, second, both;
    const QList<QStringList> one{Trainee("A1", "甲", Values("车型=C1;科目1预约时间=2024-1-1;科目1合格时间=2024-1-1;交费金额=100"))};
    const QList<QStringList> two{Trainee("B1", "乙", Values("车型=C1;科目1预约时间=2024-1-1;交费金额=50")),
                                 Trainee("B2", "丙", Values("车型=C2;科目1预约时间=2024-1-1"))};
    for (const QStringList &fields : one) {
        // The same rows go into one part tally and into the combined tally.
        first.addTrainee(CellsOf(fields));
        both.addTrainee(CellsOf(fields));
    }
    for (const QStringList &fields : two) {
        second.addTrainee(CellsOf(fields));
        both.addTrainee(CellsOf(fields));
    }
    // The sum starts as a copy of the first tally, and second is added into it.
    StatisticsTally sum = first;
    sum.add(second);
    QCOMPARE(linesOf(sum), linesOf(both));
    QVERIFY(linesOf(sum).contains("全部,,科目1合格率,33.3"));
    QVERIFY(linesOf(sum).contains("车型,C1,交费金额合计,150"));
}

void TestStatistics::ordersGroupsByCodePoint()
{
    StatisticsTally tally;
    // U+20000 lies after U+FF08 by code point, though its UTF-16 units (surrogates) sort before.
    for (const QString &instructor : {QStringLiteral("𠀀"), QStringLiteral(""), QStringLiteral("王"), QStringLiteral("Zhang"),
                                      QStringLiteral("abc"), QStringLiteral("ｚ")})
        tally.addTrainee(CellsOf(Trainee("1", "甲", {{QStringLiteral("教练员"), instructor}})));
    // Uppercase ASCII sorts before lowercase. The empty group is ordered by its label （空）, U+FF08,
    // which falls after 王 and before full-width ｚ.
    QCOMPARE(OrderedGroups(tally, Dimension::Instructor),
             (QStringList{"Zhang", "abc", "王", "（空）", "ｚ", "𠀀"}));
}

void TestStatistics::findsUpcomingExams()
{
    TestRunDirectory run;
    const QString path = run.filePath("exams.mdb");
    // Within the 7 days from 2026-12-14 the last included day is 12-20, so A3's 12-21 falls
    // outside. A3's 25:00 is not a valid time. A4's slashed date with seconds is accepted.
    QVERIFY(MakeRegister(path, {
                Trainee("A1", "甲", Values("科目1预约时间=2026-12-20;桩考预约时间=2026-12-14 14:00")),
                Trainee("A2", "乙", Values("科目1预约时间=2026-12-14;路考预约时间=2026-12-14 8:30;联系电话=139;车型=C1;教练员=王")),
                // Passed, past, too late, or no date at all: none of these.
                Trainee("A3", "丙", Values("场地预约时间=2026-12-15;场地合格时间=2026-12-15;桩考预约时间=2026-12-13;"
                                          "路考预约时间=2026-12-21;科目1预约时间=2026-12-16 25:00")),
                Trainee("A4", "丁", Values("场地预约时间=2026/12/15 9:00:00")),
            }));
    DatabaseConnection connection;
    QVERIFY(connection.open(path));
    bool ok = false;
    const QList<UpcomingExam> exams = FindUpcomingExams(connection, QDate(2026, 12, 14), 7, &ok);
    QVERIFY(ok);
    QStringList got;
    for (const UpcomingExam &exam : exams)
        got.append(UpcomingExamCells(exam).join(u','));
    // On 12-14 the asserted order is the date with no time first, then 8:30, then 14:00. Cells are
    // date, stage, number, name, car type, phone, instructor and the appointment as typed.
    QCOMPARE(got, (QStringList{
                      "2026-12-14,科目1,A2,乙,C1,139,王,2026-12-14",
                      "2026-12-14,路考,A2,乙,C1,139,王,2026-12-14 8:30",
                      "2026-12-14,桩考,A1,甲,,,,2026-12-14 14:00",
                      "2026-12-15,场地,A4,丁,,,,2026/12/15 9:00:00",
                      "2026-12-20,科目1,A1,甲,,,,2026-12-20",
                  }));
    // Today and tomorrow only.
    QCOMPARE(FindUpcomingExams(connection, QDate(2026, 12, 14), 2).size(), 4);
}

QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
