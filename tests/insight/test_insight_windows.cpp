// 数据检查, 待考名单 and 统计分析 on the real main window, the record form's warning and the
// status-bar note about exams.
#include "InsightFixture.h"

#include "data/DatabaseConnection.h"
#include "insightwindows/CheckWindow.h"
#include "insightwindows/StatisticsWindow.h"
#include "insightwindows/UpcomingExamsWindow.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "register/StudentFormPage.h"
#include "support/MainWindowSession.h"
#include "support/OutsideAccess.h"
#include "support/TestStep.h"
#include "support/WindowOnScreen.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

using namespace vanteo;
using namespace vanteo::test;

namespace {

// A date counted from the day the test runs, as yyyy-MM-dd, so appointment windows work on any run
// date.
QString day(int fromToday)
{
    return QDate::currentDate().addDays(fromToday).toString(u"yyyy-MM-dd");
}

// Writes a.mdb, and b.mdb when a second list is given, into the session's run directory, then
// starts the main window on them.
struct Session : MainWindowSession
{
    explicit Session(const QList<QStringList> &trainees, const QList<QStringList> &secondRegister = {})
    {
        TEST_SETUP(MakeRegister(run.filePath("a.mdb"), trainees));
        if (!secondRegister.isEmpty())
            TEST_SETUP(MakeRegister(run.filePath("b.mdb"), secondRegister));
        TEST_SETUP(start());
    }

    template <typename W>
    W *open(const QString &action, const QString &name)
    {
        // No window when there is no such action (the failure is recorded).
        return trigger(action) ? window.findChild<W *>(name) : nullptr;
    }
    // Builds one comma-joined line of cell text per model row, in the same shape as the expected
    // lists.
    static QStringList rows(RecordListView *list)
    {
        QStringList lines;
        const RecordListModel *model = list->listModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells.append(model->cellText(row, column));
            lines.append(cells.join(u','));
        }
        return lines;
    }
    // Item views take mouse events on their viewport. The click and the double click both land on
    // the centre of the row's column-1 cell.
    static void doubleClick(RecordListView *list, int row)
    {
        const QRect cell = list->visualRect(list->model()->index(row, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

} // namespace

class TestInsightWindows : public QObject
{
    Q_OBJECT

private slots:
    void checkWindowListsAndOpensTrainee();
    void formWarnsButSaves();
    void statusBarNotesExamsSoon_data();
    void statusBarNotesExamsSoon();
    void upcomingExamsWindowLists();
    void windowsFollowTheRegister();
    void statisticsOfChosenRegisters();
    void windowsOpenOverTheMainWindowOnTheScreen_data();
    void windowsOpenOverTheMainWindowOnTheScreen();
};

void TestInsightWindows::checkWindowListsAndOpensTrainee()
{
    // A1 has nothing wrong and is not listed. A2's second row 丙 is listed only for its duplicate
    // number.
    Session s({Trainee("A1", "甲"), Trainee("A2", "乙", Values("身份证号=110105199003070018")), Trainee("A2", "丙")});
    auto *window = s.open<CheckWindow>("&J.数据检查", "数据检查");
    QVERIFY(window);
    QCOMPARE(Session::rows(window->list()),
             (QStringList{"2,A2,乙,身份证号,身份证校验位,校验位应为7", "2,A2,乙,学员编号,重复学员编号,与编号 3 重复",
                          "3,A2,丙,学员编号,重复学员编号,与编号 2 重复"}));
    QCOMPARE(window->summary(), QStringLiteral("共发现 3 个问题，双击一行可查看该学员."));

    // The row's trainee, not the first with that number, comes up on the record form.
    Session::doubleClick(window->list(), 2);
    // Field 1 of the form is the name.
    QCOMPARE(s.window.formPage()->text(1), QStringLiteral("丙"));
    // The main window with the form comes in front of the check window.
    QCoreApplication::processEvents();
    QCOMPARE(QApplication::activeWindow(), &s.window);
    QVERIFY(s.window.formPage()->isVisible());

    // A trainee another desk deleted leaves the check once the list is read again.
    QVERIFY(RunOutside(s.run.filePath("a.mdb"), {QStringLiteral("delete from 学员管理 where 编号 = 3")}));
    QVERIFY(s.trigger(QStringLiteral("&X.刷新显示")));
    // Refreshing the main window re-runs the check without the re-check button. QTRY waits because
    // the list may update after the trigger returns.
    QTRY_COMPARE(window->list()->model()->rowCount(), 1);
    window->findChild<QPushButton *>("按钮重新检查")->click();
    QCOMPARE(window->list()->model()->rowCount(), 1);

    // The list exports as any list does.
    Dialogs::Script dialogs;
    const QString path = s.run.filePath("problems.xlsx");
    dialogs.answerSaveFileName(path);
    window->findChild<QPushButton *>("按钮导出")->click();
    QCOMPARE(s.lastMessage(), QStringLiteral("恭喜你,导出成功."));
    // An .xlsx file is a ZIP archive, which starts with "PK".
    QVERIFY(FileBytes(path).startsWith("PK"));
}

void TestInsightWindows::formWarnsButSaves()
{
    // The new record's identity number below differs only in the case of x. It is reported only as
    // a duplicate, not for its check digit.
    Session s({Trainee("A1", "甲", Values("身份证号=11010519491231002X"))});
    QVERIFY(s.trigger("&Z.新增信息"));
    StudentFormPage *form = s.window.formPage();
    form->setText(0, "A2");
    form->setText(1, "乙");
    form->setText(4, "11010519491231002x");
    form->setText(8, "2024-2-30");
    form->findChild<QPushButton *>("按钮新增")->click();
    // Two boxes: the warning, then the success message.
    QCOMPARE(s.script.shown().size(), 2);
    const MessageBox::Shown warning = s.script.shown().first();
    QCOMPARE(warning.title, QStringLiteral("数据检查"));
    QCOMPARE(warning.icon, MessageBox::Icon::Warning);
    // The date problem is listed before the identity-number problem.
    QCOMPARE(warning.text, QStringLiteral("该学员的资料可能有误，仍将保存：\n登记日期：日期无效（「2024-2-30」不是有效日期）\n"
                                          "身份证号：重复身份证号（与编号 1 重复）"));
    QCOMPARE(s.lastMessage(), QStringLiteral("恭喜您,新增数据成功！"));
    // The invalid date is stored exactly as typed; the warning does not stop the save.
    QCOMPARE(StoredColumn(s.run.filePath("a.mdb"), "登记日期"), (QStringList{"", "2024-2-30"}));

    // A record without problems saves without the warning.
    form->setText(0, "A3");
    form->setText(1, "丙");
    form->findChild<QPushButton *>("按钮新增")->click();
    // Only one more box, the success message.
    QCOMPARE(s.script.shown().size(), 3);
    QCOMPARE(s.lastMessage(), QStringLiteral("恭喜您,新增数据成功！"));
}

void TestInsightWindows::statusBarNotesExamsSoon_data()
{
    QTest::addColumn<QList<QStringList>>("trainees");
    QTest::addColumn<QString>("note");
    // Two days ahead is outside today and tomorrow.
    QTest::newRow("none") << QList<QStringList>{Trainee("A1", "甲", Values("科目1预约时间=" + day(2)))} << "";
    // A1 has exams today and tomorrow but counts once. A2's time of day is accepted. A3 already
    // passed its exam, and A4's is yesterday, so 2 trainees remain.
    QTest::newRow("today and tomorrow")
        << QList<QStringList>{Trainee("A1", "甲", Values("科目1预约时间=" + day(0) + ";桩考预约时间=" + day(1))),
                              Trainee("A2", "乙", Values("路考预约时间=" + day(1) + " 9:00")),
                              Trainee("A3", "丙", Values("场地预约时间=" + day(0) + ";场地合格时间=" + day(0))),
                              Trainee("A4", "丁", Values("科目1预约时间=" + day(-1)))}
        << "今明两天有 2 名学员考试";
}

void TestInsightWindows::statusBarNotesExamsSoon()
{
    QFETCH(QList<QStringList>, trainees);
    QFETCH(QString, note);
    Session s(trainees);
    // The note is not read before the window shows its list: it follows the list's totals.
    QCOMPARE(s.part(16), QString());
    QTRY_COMPARE(s.part(16), note);
    QVERIFY(s.script.shown().isEmpty()); // a note, not a box
}

void TestInsightWindows::upcomingExamsWindowLists()
{
    // A1's 桩考 is ten days out, beyond the default 7. A3's two appointments, one with a leading
    // space and one ending in 号, are both invalid.
    Session s({Trainee("A1", "甲", Values("科目1预约时间=" + day(3) + ";桩考预约时间=" + day(10))),
               Trainee("A2", "乙", Values("路考预约时间=" + day(0) + " 9:00;车型=C1")),
               Trainee("A3", "丙", Values("科目1预约时间= " + day(1) + ";场地预约时间=" + day(1) + "号"))});
    auto *window = s.open<UpcomingExamsWindow>("&K.待考名单", "待考名单");
    QVERIFY(window);
    // Rows are ordered by date. Each row holds date, stage, number, name, car type, two columns
    // empty here, then the appointment as typed.
    QCOMPARE(Session::rows(window->list()),
             (QStringList{day(0) + ",路考,A2,乙,C1,,," + day(0) + " 9:00", day(3) + ",科目1,A1,甲,,,," + day(3)}));
    // Appointments that are no valid date are not listed, but not passed over in silence either.
    QCOMPARE(window->summary(), QStringLiteral("7 天内待考 2 人次.另有 2 个预约时间不是有效日期，未能列入，可用“数据检查”找出."));
    // Eleven days brings in A1's 桩考 on day 10, listed last, so row 1 stays A1's 科目1 on day 3.
    window->findChild<QSpinBox *>("天数")->setValue(11);
    window->findChild<QPushButton *>("按钮查询")->click();
    QCOMPARE(window->list()->listModel()->rowCount(), 3);
    Session::doubleClick(window->list(), 1);
    QCOMPARE(s.window.formPage()->text(1), QStringLiteral("甲"));
}

// An add on the form and a switch to another register reach the open windows: none keeps
// showing figures the register no longer has.
void TestInsightWindows::windowsFollowTheRegister()
{
    // b.mdb has B1 twice, which gives two duplicate-number rows once it is the open register.
    Session s({Trainee("A1", "甲", Values("科目1预约时间=" + day(0)))},
              {Trainee("B1", "乙", Values("路考预约时间=" + day(1))), Trainee("B1", "丙")});
    auto *exams = s.open<UpcomingExamsWindow>("&K.待考名单", "待考名单");
    auto *checks = s.open<CheckWindow>("&J.数据检查", "数据检查");
    auto *statistics = s.open<StatisticsWindow>("&T.统计分析", "统计分析");
    QVERIFY(exams && checks && statistics);
    QCOMPARE(Session::rows(exams->list()), QStringList{day(0) + ",科目1,A1,甲,,,," + day(0)});
    // a.mdb's one trainee has no problems.
    QCOMPARE(checks->list()->model()->rowCount(), 0);
    QCOMPARE(statistics->tally().all.count, 1);

    QVERIFY(s.trigger("&Z.新增信息"));
    StudentFormPage *form = s.window.formPage();
    form->setText(0, "A2");
    form->setText(1, "丁");
    form->setText(TraineeColumnIndex(QStringLiteral("桩考预约时间")), day(1));
    form->findChild<QPushButton *>("按钮新增")->click();
    // The new trainee's 桩考 tomorrow adds a second upcoming row.
    QTRY_COMPARE(exams->list()->model()->rowCount(), 2);
    QTRY_COMPARE(statistics->tally().all.count, 2);

    QVERIFY(s.switchRegister(QStringLiteral("b.mdb")));
    // After the switch only b.mdb's appointments are listed; B1's second row 丙 has none.
    QTRY_COMPARE(Session::rows(exams->list()), QStringList{day(1) + ",路考,B1,乙,,,," + day(1)});
    QTRY_COMPARE(checks->list()->model()->rowCount(), 2);
    // Statistics keeps counting the registers ticked in it: the first one, now with two.
    QCOMPARE(statistics->tally().all.count, 2);
}

void TestInsightWindows::statisticsOfChosenRegisters()
{
    // A1 passed 科目1 and B1 only booked it.
    Session s({Trainee("A1", "甲", Values("车型=C1;交费金额=100;科目1预约时间=2024-1-1;科目1合格时间=2024-1-1;登记日期=2024-1-3"))},
              {Trainee("B1", "乙", Values("车型=C2;交费金额=50;科目1预约时间=2024-1-1;登记日期=2024-2-3"))});
    auto *window = s.open<StatisticsWindow>("&T.统计分析", "统计分析");
    QVERIFY(window);
    auto *choice = window->findChild<QListWidget *>("登记册列表");
    QCOMPARE(choice->count(), 2);
    // Only the open register is ticked at first.
    QCOMPARE(window->tally().all.count, 1);
    // Columns are stage, appointments, passes and rate.
    QCOMPARE(Session::rows(window->findChild<RecordListView *>("表考试阶段")).first(), QStringLiteral("科目1,1,1,100.0"));

    // Both registers counted as one: the rate comes from the summed counts.
    choice->item(1)->setCheckState(Qt::Checked);
    window->findChild<QPushButton *>("按钮统计")->click();
    // 2 appointments and 1 pass give 50.0.
    QCOMPARE(Session::rows(window->findChild<RecordListView *>("表考试阶段")).first(), QStringLiteral("科目1,2,1,50.0"));
    // By car type: trainees, fee total, then passes for each of the four stages.
    QCOMPARE(Session::rows(window->findChild<RecordListView *>("表车型")),
             (QStringList{"C1,1,100,1,0,0,0", "C2,1,50,0,0,0,0"}));
    // By registration month: trainees, fee total, then 学杂费 total.
    QCOMPARE(Session::rows(window->findChild<RecordListView *>("表登记月份")),
             (QStringList{"2024-01,1,100,0", "2024-02,1,50,0"}));

    // The charts are saved as PNG or PDF; a page without a chart says so.
    Dialogs::Script dialogs;
    auto *pages = window->findChild<QTabWidget *>("统计页");
    dialogs.answerSaveFileName(s.run.filePath("funnel.png"));
    window->findChild<QPushButton *>("按钮保存图表")->click();
    // The first page is saved as PNG; "\x89PNG" is the PNG file signature.
    QVERIFY(FileBytes(s.run.filePath("funnel.png")).startsWith("\x89PNG"));
    pages->setCurrentIndex(4);
    dialogs.answerSaveFileName(s.run.filePath("months.pdf"));
    // The .pdf name gives a PDF, which starts with "%PDF".
    window->findChild<QPushButton *>("按钮保存图表")->click();
    QVERIFY(FileBytes(s.run.filePath("months.pdf")).startsWith("%PDF"));
    pages->setCurrentIndex(2);
    // Page 2 has no chart, so nothing is asked for and a message is shown.
    window->findChild<QPushButton *>("按钮保存图表")->click();
    QVERIFY(s.lastMessage().startsWith(QStringLiteral("这一页没有图表")));

    // The table on show exports as any list does.
    dialogs.answerSaveFileName(s.run.filePath("instructors.xlsx"));
    // Exports the table on the page left on show, index 2.
    window->findChild<QPushButton *>("按钮导出")->click();
    QCOMPARE(s.lastMessage(), QStringLiteral("恭喜你,导出成功."));
    QVERIFY(FileBytes(s.run.filePath("instructors.xlsx")).startsWith("PK"));
}

// Each asks for more room than a small screen has.
void TestInsightWindows::windowsOpenOverTheMainWindowOnTheScreen_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::newRow("数据检查") << QStringLiteral("&J.数据检查") << QStringLiteral("数据检查");
    QTest::newRow("待考名单") << QStringLiteral("&K.待考名单") << QStringLiteral("待考名单");
    QTest::newRow("统计分析") << QStringLiteral("&T.统计分析") << QStringLiteral("统计分析");
}

void TestInsightWindows::windowsOpenOverTheMainWindowOnTheScreen()
{
    QFETCH(QString, action);
    QFETCH(QString, name);
    Session s({Trainee("A1", "甲")});
    // Each of the three windows is found as a QDialog under the given object name.
    auto *window = s.open<QDialog>(action, name);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    // An empty text means the window was placed correctly.
    const QString fault = PlacementFault(window);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestInsightWindows)
#include "test_insight_windows.moc"
