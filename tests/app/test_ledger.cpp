// Income and expense entries, their totals and the type windows, on the real main window, on a
// register file and (test_ledger_server) on an intake of the test server.
#include "data/RegisterAddress.h"
#include "register/StudentFormPage.h"
#include "reports/BuildReport.h"
#include "reports/PrintSetupWindow.h"
#include "support/CalendarDriver.h"
#include "support/TestRunDirectory.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"
#include "LedgerSession.h"

#include <QAction>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QToolButton>
#include <QUuid>

using namespace vanteo;
using Outcome = EntryStore::Outcome;

// Each slot builds its own LedgerSession, so every case starts from a fresh register whose income
// types are 补考费 then 其他 and whose expense types are 油费 then 维修; type index 0 in fill() and add()
// is therefore 补考费 on the income side and 油费 on the expense side.
class TestLedger : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Columns: the one trainee's fees, an expense total written before the window starts, the side
    // an entry is added to, the typed amount, and the message expected after pressing add; an
    // empty message means the entry was accepted.
    void balanceRules_data()
    {
        QTest::addColumn<int>("fees");
        QTest::addColumn<double>("expenses");
        QTest::addColumn<bool>("income");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        const QString short_ = QStringLiteral("余额不足！");
        const QString positive = QStringLiteral("请输入大于0的整数或者小数！");
        // Fees 100 with no expense leave a balance of 100: an expense of 100 brings it to exactly
        // 0 and is taken, while 100.01 would go below 0 and is refused.
        QTest::newRow("expense equal to the balance") << 100 << 0.0 << false << QStringLiteral("100") << QString();
        QTest::newRow("expense above the balance") << 100 << 0.0 << false << QStringLiteral("100.01") << short_;
        // Fees 300 against 500 of expense is a balance of -200; income of 100 still leaves -100
        // and is refused, while 200 lifts it to 0 and is taken, so the balance rule holds on the
        // income side as well.
        QTest::newRow("income while expenses exceed") << 300 << 500.0 << true << QStringLiteral("100") << short_;
        QTest::newRow("income that covers them") << 300 << 500.0 << true << QStringLiteral("200") << QString();
        QTest::newRow("zero") << 100 << 0.0 << true << QStringLiteral("0") << positive;
        QTest::newRow("negative") << 100 << 0.0 << true << QStringLiteral("-50") << positive;
        QTest::newRow("letters") << 100 << 0.0 << true << QStringLiteral("abc") << positive;
        QTest::newRow("nan") << 100 << 0.0 << true << QStringLiteral("nan") << positive;
        QTest::newRow("inf") << 100 << 0.0 << true << QStringLiteral("inf") << positive;
        QTest::newRow("minus zero") << 100 << 0.0 << true << QStringLiteral("-0") << positive;
        // 1e40 is beyond the largest single-precision float, and amounts are compared as floats in
        // these tests.
        QTest::newRow("too large for single precision") << 100 << 0.0 << true << QStringLiteral("1e40") << positive;
        QTest::newRow("blank amount") << 100 << 0.0 << true << QStringLiteral("   ") << QStringLiteral("请填写收入金额！");
        // Full-width digits and point, blanks around, and an exponent are all read as plain
        // numbers; separators, unit words, a second point or a second number make the whole text
        // refused.
        QTest::newRow("full-width digits") << 100 << 0.0 << true << QStringLiteral("１２.５") << QString();
        QTest::newRow("blanks around") << 100 << 0.0 << true << QStringLiteral(" 12.5 ") << QString();
        QTest::newRow("exponent") << 100 << 0.0 << true << QStringLiteral("1.5e2") << QString();
        QTest::newRow("thousands separator") << 100 << 0.0 << true << QStringLiteral("1,200") << positive;
        QTest::newRow("full-width thousands separator") << 100 << 0.0 << true << QStringLiteral("１，２００") << positive;
        QTest::newRow("letters after digits") << 100 << 0.0 << true << QStringLiteral("12abc") << positive;
        QTest::newRow("trailing unit word") << 100 << 0.0 << true << QStringLiteral("50元") << positive;
        QTest::newRow("two points") << 100 << 0.0 << true << QStringLiteral("1.5.2") << positive;
        QTest::newRow("two numbers") << 100 << 0.0 << true << QStringLiteral("12 34") << positive;
        QTest::newRow("expense with a separator") << 5000 << 0.0 << false << QStringLiteral("1,200") << positive;
        // 1e12 is the largest amount one entry takes here; 1e13 gets the same message as a text
        // that is not a number.
        QTest::newRow("above one entry's limit") << 100 << 0.0 << true << QStringLiteral("1e13") << positive;
        QTest::newRow("at one entry's limit") << 100 << 0.0 << true << QStringLiteral("1e12") << QString();
    }

    // Adds one entry through the window and checks both the message and how many entries the side
    // holds afterwards.
    void balanceRules()
    {
        QFETCH(int, fees);
        QFETCH(double, expenses);
        QFETCH(bool, income);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QList<QVariantList> expense;
        // The expense is written before start only when the row asks for one, as a float, since
        // stored amounts are floats.
        if (expenses > 0)
            expense.append({QStringLiteral("油费"), float(expenses), QStringLiteral("2024-01-01"), QString()});
        test::LedgerSession s(fees, {}, expense);
        s.add(income, amount);
        QCOMPARE(s.lastMessage(), message);
        // Expected count: 1 for an accepted entry, plus the pre-written expenses when the expense
        // side is checked. For "income while expenses exceed", income is checked, the message is
        // not empty, so 0 + 0 = 0 entries.
        QCOMPARE(s.stored(income).size(), (message.isEmpty() ? 1 : 0) + (income ? 0 : int(expense.size())));
    }

    // A refused modify leaves both the stored amount and the list cell at the old value; the
    // expense list has no summary rows, so row 0 is the entry itself.
    void modifyRefusesAnAmountThatIsNotWhollyANumber()
    {
        test::LedgerSession s(1000, {}, {{QStringLiteral("油费"), 10.0f, QString(), QString()}});
        s.select(false, 0);
        s.fill(false, 0, QStringLiteral("1,200"));
        s.press(false, QStringLiteral("modify"));
        QCOMPARE(s.lastMessage(), QStringLiteral("请输入大于0的整数或者小数！"));
        QCOMPARE(s.stored(false).first()[1].toFloat(), 10.0f);
        QCOMPARE(s.column(false, 1), QStringList{"10"});
    }

    // Only the amount is typed; fill() is not used, so no expense type is chosen and add is
    // refused before anything is written.
    void noTypeChosen()
    {
        test::LedgerSession s(100);
        s.child<QLineEdit>(QStringLiteral("编辑框_支出金额"))->setText(QStringLiteral("5"));
        s.press(false, QStringLiteral("add"));
        QCOMPARE(s.lastMessage(), QStringLiteral("请选择支出类型！"));
        // The refusal is shown as an information box, checked through the title of the last box
        // the script recorded.
        QCOMPARE(s.script.shown().last().title, QStringLiteral("信息："));
    }

    // Fees 1000 are the only income at first, so total income (status part 11) is 1000元 before any
    // entry.
    void addModifyDeleteKeepTotalsAndFile()
    {
        test::LedgerSession s(1000);
        QCOMPARE(s.part(11), QStringLiteral("1000元"));
        s.fill(true, 1, QStringLiteral("12.5"), QStringLiteral("2024-03-01"), QStringLiteral("一段很长的备注").repeated(600));
        s.press(true, QStringLiteral("add"));
        // Entries of 12.5, 20 and 30 make other income 62.5 and total income 1000 + 62.5 = 1062.5;
        // the list numbers rows 1 to 5 because two summary rows come before the three entries.
        s.add(true, QStringLiteral("20"));
        s.add(true, QStringLiteral("30"));
        QCOMPARE(s.part(9), QStringLiteral("62.5元"));
        QCOMPARE(s.part(11), QStringLiteral("1062.5元"));
        QCOMPARE(s.column(true, 0), (QStringList{"1", "2", "3", "4", "5"}));
        const auto records = s.stored(true);
        QCOMPARE(records.size(), 3);
        QCOMPARE(records[0][0].toString(), QStringLiteral("其他"));
        // The seven-character remark repeated 600 times is cut to 25 characters, two GBK bytes
        // each; fill() chose type 1, so the first record is 其他.
        QCOMPARE(records[0][3].toString(), QStringLiteral("一段很长的备注一段很长的备注一段很长的备注一段很长")); // 50 GBK bytes

        // Deleting the first entry row removes record 1; the numbers keep their gap.
        s.select(true, 2);
        // The delete asks first, so the Yes answer is queued before the button is pressed; row 2
        // is the first entry row, after the two summary rows.
        s.script.answer(MessageBox::Answer::Yes);
        s.press(true, QStringLiteral("delete"));
        // 62.5 - 12.5 = 50, and record 1 is gone while 2, 4 and 5 keep their numbers.
        QCOMPARE(s.part(9), QStringLiteral("50元"));
        QCOMPARE(s.column(true, 0), (QStringList{"1", "2", "4", "5"}));
        QCOMPARE(s.stored(true).first()[1].toFloat(), 20.0f);

        // Row 2 is now the 20 entry; changing it to 25 with type 0 gives 50 + 5 = 55 and renames
        // its type to 补考费.
        s.select(true, 2);
        s.fill(true, 0, QStringLiteral("25"));
        s.press(true, QStringLiteral("modify"));
        QCOMPARE(s.part(9), QStringLiteral("55元"));
        QCOMPARE(s.stored(true).first()[1].toFloat(), 25.0f);
        QCOMPARE(s.stored(true).first()[0].toString(), QStringLiteral("补考费"));

        // Rows 0 and 1 are the summary rows: both modify and delete are refused with the same
        // message, and no answer is queued because no question is expected.
        for (int summary : {0, 1}) {
            s.select(true, summary);
            s.press(true, QStringLiteral("modify"));
            QCOMPARE(s.lastMessage(), QStringLiteral("该条记录不能修改."));
            s.press(true, QStringLiteral("delete"));
            QCOMPARE(s.lastMessage(), QStringLiteral("该条记录不能修改."));
        }
        // Only the two entries left after the earlier delete remain; the summary rows never became
        // records.
        QCOMPARE(s.stored(true).size(), 2);
    }

    void deleteAsksFirstNamingTheEntry_data()
    {
        QTest::addColumn<bool>("income");
        QTest::addColumn<MessageBox::Answer>("answer");
        QTest::newRow("income, yes") << true << MessageBox::Answer::Yes;
        QTest::newRow("income, no") << true << MessageBox::Answer::No;
        QTest::newRow("expense, no") << false << MessageBox::Answer::No;
    }

    // The question names the entry as the list shows it; No, which Enter answers, deletes
    // nothing, and the list and the totals stay as they were.
    void deleteAsksFirstNamingTheEntry()
    {
        // Each side gets two entries, the second with a time and, for income, a remark, so the
        // question has values to name.
        QFETCH(bool, income);
        QFETCH(MessageBox::Answer, answer);
        test::LedgerSession s(1000,
                              {{QStringLiteral("其他"), 5.0f, QString(), QString()},
                               {QStringLiteral("补考费"), 12.5f, QStringLiteral("2024-05-06"), QStringLiteral("备注")}},
                              {{QStringLiteral("油费"), 7.0f, QString(), QString()},
                               {QStringLiteral("维修"), 30.0f, QStringLiteral("2024-05-07"), QString()}});
        const QList<QVariantList> before = s.stored(income);
        const QStringList amounts = s.column(income, 1);
        const QStringList totals = s.totals();
        // Income row 3 is the second income entry (after two summary rows and the 5 entry);
        // expense row 1 is the second expense entry, since that list has no summary rows.
        const int row = income ? 3 : 1;
        s.select(income, row);
        s.script.answer(answer);
        s.press(income, QStringLiteral("delete"));

        // Exactly one box was shown: the question itself, with no message after it in either
        // answer.
        QCOMPARE(s.script.shown().size(), 1);
        const MessageBox::Shown &question = s.script.shown().first();
        // The amounts appear as the list shows them: 12.5 stays 12.5 and 30.0 shows as 30.
        QCOMPARE(question.text, income ? QStringLiteral("确认真的删除此条记录吗?\n收入时间：2024-05-06  收入类型：补考费  收入金额：12.5")
                                       : QStringLiteral("确认真的删除此条记录吗?\n支出时间：2024-05-07  支出类型：维修  支出金额：30"));
        QCOMPARE(question.title, QStringLiteral("删除记录"));
        QCOMPARE(question.buttons, MessageBox::Buttons::YesNo);
        // No is the default answer, so pressing Enter on the question deletes nothing.
        QCOMPARE(question.defaultAnswer, MessageBox::Answer::No);
        if (answer == MessageBox::Answer::No) {
            QCOMPARE(s.stored(income), before);
            QCOMPARE(s.column(income, 1), amounts);
            QCOMPARE(s.totals(), totals);
            return;
        }
        // Yes removes the 12.5 entry, keeps the 5 entry, and other income falls from 17.5 to 5.
        QCOMPARE(s.stored(income), before.mid(0, 1));
        QCOMPARE(s.column(income, 1), (QStringList{"1000", "0", "5"}));
        QCOMPARE(s.part(9), QStringLiteral("5元"));
    }

    // Fees 180 and an 80 expense give a balance of 100 (status part 15), the figure a new amount
    // is checked against.
    void expenseModifyIsCheckedAgainstTheNewAmountAlone()
    {
        test::LedgerSession s(180, {}, {{QStringLiteral("油费"), 80.0f, QStringLiteral("2024-01-01"), QString()}});
        QCOMPARE(s.part(15), QStringLiteral("100元"));
        s.select(false, 0);
        s.fill(false, 0, QStringLiteral("150"));
        s.press(false, QStringLiteral("modify"));
        // 150 is more than the balance of 100, so the change is refused even though 180 - 150
        // would leave 30; the stored 80 stays.
        QCOMPARE(s.lastMessage(), QStringLiteral("余额不足！"));
        QCOMPARE(s.stored(false).first()[1].toFloat(), 80.0f);
        // 90 is within the balance of 100, so it is taken; total expense becomes 90 and the
        // balance 180 - 90 = 90.
        s.fill(false, 0, QStringLiteral("90"));
        s.press(false, QStringLiteral("modify"));
        QCOMPARE(s.part(13), QStringLiteral("90元"));
        QCOMPARE(s.part(15), QStringLiteral("90元"));
    }

    // The amount is written as an income entry with no trainee fees, so other income (part 9)
    // shows exactly that amount.
    void largeTotalsShowInTenThousands_data()
    {
        QTest::addColumn<float>("amount");
        QTest::addColumn<QString>("shown");
        QTest::newRow("10000") << 10000.0f << QStringLiteral("10000元");
        // 10000 shows as it is, while 10000.5 is shown divided by 10000 with the 万 unit.
        QTest::newRow("10000.5") << 10000.5f << QStringLiteral("1.00005万元");
    }

    void largeTotalsShowInTenThousands()
    {
        QFETCH(float, amount);
        QFETCH(QString, shown);
        test::LedgerSession s(0, {{QStringLiteral("其他"), amount, QString(), QString()}});
        QCOMPARE(s.part(9), shown);
    }

    // Stored order is 30, 10, 20; after sorting, a view row no longer matches its record's
    // position, which is what the modify and delete below check.
    void sortedRowsStayTiedToTheirRecords()
    {
        test::LedgerSession s(1000, {{QStringLiteral("其他"), 30.0f, QStringLiteral("c"), QString()},
                         {QStringLiteral("其他"), 10.0f, QStringLiteral("a"), QString()},
                         {QStringLiteral("其他"), 20.0f, QStringLiteral("b"), QString()}});
        QHeaderView *header = s.list(true)->horizontalHeader();
        const int amountColumn = 1;
        // Clicks the middle of the amount header, 5 pixels down, to sort by that column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(amountColumn) + header->sectionSize(amountColumn) / 2, 5));
        // Ascending by amount text: 10, 20, 30; the summary rows sort by their fee texts.
        const QStringList amounts = s.column(true, amountColumn);
        const int ten = int(amounts.indexOf(QStringLiteral("10")));
        QVERIFY(ten >= 0);
        s.select(true, ten);
        s.fill(true, 0, QStringLiteral("11"));
        s.press(true, QStringLiteral("modify"));
        const auto records = s.stored(true);
        QCOMPARE(records[1][1].toFloat(), 11.0f); // the record that held 10
        QCOMPARE(records[0][1].toFloat(), 30.0f);

        // After the modify the row holding 30 is looked up again, since the sort can have moved
        // it.
        const int thirty = int(s.column(true, amountColumn).indexOf(QStringLiteral("30")));
        s.select(true, thirty);
        s.script.answer(MessageBox::Answer::Yes);
        s.press(true, QStringLiteral("delete"));
        QCOMPARE(s.stored(true).size(), 2);
        QCOMPARE(s.stored(true)[0][1].toFloat(), 11.0f);
        // With 30 gone, the records are 11 then 20, so other income is 31.
        QCOMPARE(s.part(9), QStringLiteral("31元"));

        // The summary row is found by its label in column 2 rather than by position, since sorting
        // can move it.
        const int summary = int(s.column(true, 2).indexOf(QStringLiteral("学杂费合计")));
        s.select(true, summary);
        s.press(true, QStringLiteral("delete"));
        QCOMPARE(s.lastMessage(), QStringLiteral("该条记录不能修改."));
    }

    // One 12.5 entry with a time and remark; row 2 of the income list is that entry, row 0 the fee
    // summary.
    void clickFillsTheInputRow()
    {
        test::LedgerSession s(1000, {{QStringLiteral("补考费"), 12.5f, QStringLiteral("2024-05-06"), QStringLiteral("备注")}});
        // The income page is opened through its menu action before clicking, so the list is on
        // screen.
        s.window.findChild<QAction *>(QStringLiteral("&R.收入管理"))->trigger();
        auto *view = s.list(true);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 1)).center());
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入金额"))->text(), QStringLiteral("12.5"));
        QCOMPARE(s.child<QComboBox>(QStringLiteral("组合框_收入类型"))->currentText(), QStringLiteral("补考费"));
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入时间"))->text(), QStringLiteral("2024-05-06"));
        // A summary row also fills the input row: its amount is the fee total and the type box
        // shows 补考费.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 1)).center());
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入金额"))->text(), QStringLiteral("1000"));
        QCOMPARE(s.child<QComboBox>(QStringLiteral("组合框_收入类型"))->currentText(), QStringLiteral("补考费"));
        // A click 3 pixels above the viewport's bottom edge falls below the last row and selects
        // nothing, so the message asks for a row.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 3));
        QCOMPARE(s.lastMessage(), QStringLiteral("请选中需要查看信息的某."));

        // The tool button opens the date picker; choosing a day writes it as yyyy-MM-dd and hides
        // the picker.
        s.child<QToolButton>(QStringLiteral("图片框1"))->click();
        auto *picker = s.child<QCalendarWidget>(QStringLiteral("日期框_收入时间"));
        QVERIFY(picker->isVisible());
        picker->setSelectedDate(QDate(2009, 3, 5));
        Q_EMIT picker->clicked(QDate(2009, 3, 5));
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入时间"))->text(), QStringLiteral("2009-03-05"));
        QVERIFY(!picker->isVisible());

        // A right-click on a day takes that day.
        s.child<QToolButton>(QStringLiteral("图片框1"))->click();
        // DayCell gives the widget holding the day cells and the point of day 12 in the month the
        // picker shows, March 2009 here.
        const auto [days, twelfth] = test::DayCell(picker, 12);
        QTest::mouseClick(days, Qt::RightButton, {}, twelfth);
        QCOMPARE(s.child<QLineEdit>(QStringLiteral("编辑框_收入时间"))->text(), QStringLiteral("2009-03-12"));
        QVERIFY(!picker->isVisible());
    }

    // One income and one expense entry are written so the clear has something on each side to
    // remove.
    void clearLedgerEmptiesTheEntriesAndKeepsTheFees()
    {
        test::LedgerSession s(1000, {{QStringLiteral("其他"), 5.0f, QString(), QString()}}, {{QStringLiteral("油费"), 7.0f, QString(), QString()}});
        s.window.clearLedger();
        QCOMPARE(s.stored(true).size(), 0);
        QCOMPARE(s.stored(false).size(), 0);
        // Fees are not ledger entries, so total income and the balance stay 1000 and the income
        // list keeps its two summary rows.
        QCOMPARE(s.totals(), (QStringList{"0元", "1000元", "0元", "1000元"}));
        QCOMPARE(s.column(true, 1), (QStringList{"1000", "0"}));
        QCOMPARE(s.list(false)->model()->rowCount(), 0);
        QVERIFY(s.script.shown().isEmpty());
    }

    // Registers a (fees 1000) and b (fees 500), each with a ledger of its own: a switch shows the
    // true totals of the register switched to, and takes an expense it can cover.
    void eachRegisterKeepsItsLedgerAndTrueTotals()
    {
        // Register a: fees 1000, income 5, expense 7, so its balance is 1005 - 7 = 998.
        test::LedgerSession s(1000, {{QStringLiteral("其他"), 5.0f, QString(), QString()}}, {{QStringLiteral("油费"), 7.0f, QString(), QString()}});
        const QString b = test::ScenarioRegister(s.run, QStringLiteral("b.mdb"));
        QVERIFY(test::MakeRegister(b, {test::TraineeWithFees(QStringLiteral("1"), 500)}));
        QVERIFY(test::WriteEntries(b, LedgerSide::Income(), {{QStringLiteral("补考费"), 40.0f, QString(), QString()}}));
        s.switchTo(b);
        QVERIFY(s.script.shown().isEmpty()); // no question: nothing is lost by a switch
        // b's fees 500 plus income 40 make 540, with no expense, so the balance is 540 too.
        QCOMPARE(s.totals(), (QStringList{"40元", "540元", "0元", "540元"}));
        QCOMPARE(s.column(true, 1), (QStringList{"500", "0", "40"}));
        QCOMPARE(s.list(false)->model()->rowCount(), 0);

        // 300 is within b's balance of 540 and is written to b, leaving 240.
        s.add(false, QStringLiteral("300"));
        QCOMPARE(s.lastMessage(), QString());
        QCOMPARE(test::StoredEntries(b, LedgerSide::Expense()).size(), 1);
        QCOMPARE(s.part(15), QStringLiteral("240元"));

        // Switching back shows a's own figures, and b keeps the 300 expense it was given.
        s.switchTo(s.registerText);
        QCOMPARE(s.totals(), (QStringList{"5元", "1005元", "7元", "998元"}));
        QCOMPARE(s.column(true, 1), (QStringList{"1000", "0", "5"}));
        QCOMPARE(s.column(false, 1), QStringList{"7"});
        QCOMPARE(s.stored(true).size(), 1);
        QCOMPARE(s.stored(false).size(), 1);
        QCOMPARE(test::StoredEntries(b, LedgerSide::Expense()).first()[1].toFloat(), 300.0f);
    }

    // 新建 makes a file beside the register file, or an intake on the server of the intake.
    void newRegisterStartsWithAnEmptyLedgerAndDestroysNone()
    {
        // s.stored() always reads the register the session was built on, not the one the window
        // shows after a switch.
        test::LedgerSession s(1000, {{QStringLiteral("其他"), 5.0f, QString(), QString()}}, {{QStringLiteral("油费"), 7.0f, QString(), QString()}});
        // A random suffix keeps the name from clashing with a register made by an earlier run, as
        // a file or as an intake.
        const QString name = QStringLiteral("届") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        const QString made = test::ScenariosOnServer() ? RegisterAddress::intake(test::TestServerAddress(), name).text()
                                                       : s.run.filePath(name + QStringLiteral(".mdb"));
        // The text answer names the new register; the queued Yes answers the message box the
        // trigger brings up.
        Dialogs::Script dialogs;
        dialogs.answerText(name);
        s.script.answer(MessageBox::Answer::Yes);
        QVERIFY(s.trigger(QStringLiteral("&1.新建数据库")));
        QCOMPARE(s.lastMessage(), QStringLiteral("新建数据库成功,已经切换到新的数据库. "));
        QCOMPARE(s.window.appState().databasePath, made);
        QCOMPARE(s.totals(), (QStringList{"0元", "0元", "0元", "0元"}));
        QCOMPARE(s.column(true, 1), (QStringList{"0", "0"}));
        QCOMPARE(s.list(false)->model()->rowCount(), 0);
        s.add(true, QStringLiteral("9"));
        QCOMPARE(test::StoredEntries(made, LedgerSide::Income()).size(), 1);
        // The 9 went to the new register, so the first register still holds its one income and one
        // expense entry.
        QCOMPARE(s.stored(true).size(), 1);
        QCOMPARE(s.stored(false).size(), 1);

        s.switchTo(s.registerText);
        QCOMPARE(s.totals(), (QStringList{"5元", "1005元", "7元", "998元"}));
    }

    void entryChangedByAnotherDeskIsNotOverwritten_data()
    {
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("refused");
        QTest::newRow("modified, then modify") << QStringLiteral("modify") << QStringLiteral("modify") << true;
        QTest::newRow("deleted, then modify") << QStringLiteral("delete") << QStringLiteral("modify") << true;
        QTest::newRow("modified, then delete") << QStringLiteral("modify") << QStringLiteral("delete") << true;
        QTest::newRow("deleted, then delete") << QStringLiteral("delete") << QStringLiteral("delete") << true;
        QTest::newRow("another entry added, then modify") << QStringLiteral("add") << QStringLiteral("modify") << false;
    }

    // Another desk changed the ledger since this desk showed it: an entry it changed or deleted
    // is neither modified nor deleted here, and the list shows the entries as they now stand.
    void entryChangedByAnotherDeskIsNotOverwritten()
    {
        // A second EntryStore on the same register stands for another desk; its changes are
        // written behind the window, which keeps showing the old list.
        QFETCH(QString, otherDesk);
        QFETCH(QString, action);
        QFETCH(bool, refused);
        const LedgerSide &expense = LedgerSide::Expense();
        test::LedgerSession s(1000, {}, {{QStringLiteral("油费"), 10.0f, QStringLiteral("2024-01-01"), QString()},
                                         {QStringLiteral("维修"), 20.0f, QString(), QString()}});
        // Read once here so its entries can be passed to modify and remove.
        const std::unique_ptr<EntryStore> other = EntryStore::forRegister(s.registerText);
        const EntryList before = other->read(expense);
        StoredEntry written;
        if (otherDesk == u"modify")
            QCOMPARE(other->modify(expense, 1, before.entries[0], {QStringLiteral("维修"), 15.0f, QString(), QStringLiteral("另一台")},
                                   EntryStore::Rule::MustCover, &written),
                     Outcome::Done);
        else if (otherDesk == u"delete")
            QCOMPARE(other->remove(expense, 1, before.entries[0]), Outcome::Done);
        else
            QCOMPARE(other->add(expense, {QStringLiteral("油费"), 1.0f, QString(), QString()}, EntryStore::Rule::MustCover, &written), Outcome::Done);
        const QList<QVariantList> afterOtherDesk = s.stored(false);

        // Row 0 is the window's first expense row as last shown, the 10 entry the other desk
        // changed or deleted.
        s.select(false, 0);
        s.fill(false, 0, QStringLiteral("12"));
        if (action == u"delete")
            s.script.answer(MessageBox::Answer::Yes);
        s.press(false, action);
        // An entry added elsewhere does not touch the one selected, so the modify goes through and
        // the first record becomes 12.
        if (!refused) {
            QCOMPARE(s.lastMessage(), QString());
            QCOMPARE(s.stored(false).first()[1].toFloat(), 12.0f);
            return;
        }
        QCOMPARE(s.lastMessage(), QStringLiteral("这条记录已被其他窗口修改或删除，本次没有写入，列表已显示当前的记录。"));
        QCOMPARE(s.stored(false), afterOtherDesk);
        QStringList amounts;
        for (const QVariantList &entry : afterOtherDesk)
            amounts.append(entry[1].toString());
        QCOMPARE(s.column(false, 1), amounts);
        // Total expense after the other desk: 15 + 20 = 35 when it modified, 20 when it deleted.
        QCOMPARE(s.part(13), otherDesk == u"modify" ? QStringLiteral("35元") : QStringLiteral("20元"));
    }

    // The balance is checked against what is stored when the expense is written, not against
    // what this desk last showed: another desk's expense since then counts.
    void expenseIsCheckedAgainstTheStoredBalance()
    {
        // Fees 100 and no expense yet, so the window shows a balance of 100.
        test::LedgerSession s(100);
        StoredEntry written;
        // 80 is written behind the window, so the stored balance is 20 while the status bar still
        // shows 100.
        QCOMPARE(EntryStore::forRegister(s.registerText)
                     ->add(LedgerSide::Expense(), {QStringLiteral("油费"), 80.0f, QString(), QString()}, EntryStore::Rule::MustCover, &written),
                 Outcome::Done);
        QCOMPARE(s.part(15), QStringLiteral("100元"));
        s.add(false, QStringLiteral("50"));
        // 50 is within the 100 shown but above the stored 20, so it is refused and the list and
        // status bar are brought up to date.
        QCOMPARE(s.lastMessage(), QStringLiteral("余额不足！"));
        QCOMPARE(s.stored(false).size(), 1);
        QCOMPARE(s.column(false, 1), QStringList{"80"});
        QCOMPARE(s.part(15), QStringLiteral("20元"));
        s.add(false, QStringLiteral("20"));
        QCOMPARE(s.stored(false).size(), 2);
        QCOMPARE(s.part(15), QStringLiteral("0元"));
    }

    // A query narrows the list and its status-bar fee totals, not the ledger: total income, the
    // balance, the summary rows and the balance rule still count every trainee's fees.
    void ledgerCountsEveryTraineeWhileAQueryNarrowsTheList()
    {
        // A second trainee with fees 900; index 1 is the name, changed so the query on 甲 leaves
        // this one out.
        QStringList other = test::TraineeWithFees(QStringLiteral("2"), 900);
        other[1] = QStringLiteral("乙");
        test::LedgerSession s(100, {}, {}, {other});
        // The query is set by field (姓名) and text and run; QTRY waits until the fee total in part
        // 5 shows only 甲's 100.
        QVERIFY(s.trigger(QStringLiteral("按条件模糊查询")));
        auto *fields = s.child<QComboBox>(QStringLiteral("组合框1"));
        fields->setCurrentIndex(fields->findText(QStringLiteral("姓名")));
        s.child<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("甲"));
        s.child<QPushButton>(QStringLiteral("按钮1"))->click();
        QTRY_COMPARE(s.part(5), QStringLiteral("100"));

        s.add(true, QStringLiteral("10"));
        // The income total still counts 900 + 100 + 10 = 1010 while the list shows only 甲, and the
        // summary row shows 1000, not 100.
        QCOMPARE(s.totals(), (QStringList{"10元", "1010元", "0元", "1010元"}));
        QCOMPARE(s.column(true, 1).mid(0, 1), QStringList{"1000"});
        // A trainee saved while the query is on show counts as well.
        StudentFormPage *form = s.window.formPage();
        // startNew() clears the form, then the name and fee are set by column before pressing add.
        form->startNew();
        form->setText(1, QStringLiteral("丙"));
        form->setText(FeeColumn, QStringLiteral("50"));
        form->findChild<QPushButton *>(QStringLiteral("按钮新增"))->click();
        QCOMPARE(s.totals(), (QStringList{"10元", "1060元", "0元", "1060元"}));
        // 1000 is within the balance of 1060 and is taken, leaving 60.
        s.add(false, QStringLiteral("1000"));
        QCOMPARE(s.stored(false).size(), 1);
        QCOMPARE(s.totals(), (QStringList{"10元", "1060元", "1000元", "60元"}));
    }

    // The summary rows show the trainee fees the status bar counts, after every change of the
    // trainees, and so does the report printed from the list.
    void summaryRowsFollowTheTraineesOnScreenAndOnPaper()
    {
        // One 5 income entry; the summary rows show fees 253200 and misc fees 0.
        test::LedgerSession s(253200, {{QStringLiteral("其他"), 5.0f, QString(), QString()}});
        QCOMPARE(s.column(true, 1), (QStringList{"253200", "0", "5"}));
        StudentFormPage *form = s.window.formPage();
        form->startNew();
        form->setText(1, QStringLiteral("丙"));
        form->setText(FeeColumn, QStringLiteral("5000"));
        form->setText(MiscFeeColumn, QStringLiteral("300"));
        form->findChild<QPushButton *>(QStringLiteral("按钮新增"))->click();
        // 253200 + 5000 = 258200 in the status bar and in the first summary row, with the misc fee
        // 300 in the second.
        QCOMPARE(s.part(5), QStringLiteral("258200"));
        QCOMPARE(s.column(true, 1), (QStringList{"258200", "300", "5"}));

        s.child<QPushButton>(QStringLiteral("按钮收入打印"))->click();
        const QList<PrintSetupWindow *> setups = s.window.findChildren<PrintSetupWindow *>();
        QCOMPARE(setups.size(), 1);
        // The print button leaves the setup window as a child of the main window; the unique_ptr
        // deletes it when the test ends.
        const std::unique_ptr<PrintSetupWindow> setup(setups.first());
        auto *columns = setup->findChild<QListWidget *>(QStringLiteral("显示列表框"));
        // Columns 1 and 2 of the list are checked so the report carries the amount and the summary
        // label.
        columns->item(1)->setCheckState(Qt::Checked);
        columns->item(2)->setCheckState(Qt::Checked);
        const std::optional<ReportRequest> request = setup->request();
        QVERIFY(request);
        const std::optional<ReportGrid> grid = BuildReport(*request, SourceOf(*PrintTarget()));
        QVERIFY(grid);
        // Header at row 4, data from row 5; the left bar is column 1.
        QCOMPARE(grid->text(5, 2), QStringLiteral("258200"));
        QCOMPARE(grid->text(5, 3), QStringLiteral("培训费合计"));
        QCOMPARE(grid->text(6, 2), QStringLiteral("300"));
    }

    // A long register's trainees are read after the window is up: the summary rows then show
    // their fees as the status bar does.
    void summaryRowsAreRightOnTheFirstStartOfALongRegister()
    {
        if (test::ScenariosOnServer())
            QSKIP("on an intake the rest of a long list is not read at start yet: the register watch's "
                  "queries on the main connection cut the list's read short, so the status bar shows 0 too");
        // 1200 more trainees at 40 each, numbered 2 to 1201.
        QList<QStringList> more;
        for (int number = 2; number <= 1201; ++number)
            more.append(test::TraineeWithFees(QString::number(number), 40));
        // 1800 + 1200 × 40 = 49800; QTRY waits for the rest of the list, read after the window is
        // up.
        test::LedgerSession s(1800, {}, {}, more);
        QTRY_COMPARE(s.part(5), QStringLiteral("49800"));
        QCOMPARE(s.column(true, 1), (QStringList{"49800", "0"}));
        // 49800 is above 10000, so total income shows divided by 10000: 4.98万元.
        QCOMPARE(s.part(11), QStringLiteral("4.98万元"));
    }

    void typeWindowRefillsTheSelector_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("确认") << true;
        QTest::newRow("close box") << false;
    }

    // Either way of closing the type window must leave the selector refilled from the stored
    // types.
    void typeWindowRefillsTheSelector()
    {
        QFETCH(bool, confirm);
        test::LedgerSession s(100);
        // The single-shot runs once the type window's modal loop has started, as in switchTo(),
        // and drives that window.
        QTimer::singleShot(0, [confirm] {
            auto *window = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(window);
            QCOMPARE(window->windowTitle(), QStringLiteral("支出类型管理"));
            auto *grid = window->findChild<QTableView *>(QStringLiteral("表格_消费类型"));
            QCOMPARE(grid->model()->rowCount(), 2);
            window->findChild<QPushButton *>(QStringLiteral("按钮添加类型"))->click();
            // 12 characters are 24 GBK bytes, more than the 20 a type name keeps.
            grid->model()->setData(grid->model()->index(2, 0), QStringLiteral("停车费停车费停车费停车费")); // 12 characters
            grid->setCurrentIndex(grid->model()->index(0, 0));
            window->findChild<QPushButton *>(QStringLiteral("按钮删除类型"))->click();
            if (confirm)
                window->findChild<QPushButton *>(QStringLiteral("按钮1"))->click();
            else
                window->close();
        });
        s.child<QPushButton>(QStringLiteral("按钮_添加支出类型"))->click();
        auto *types = s.child<QComboBox>(QStringLiteral("组合框_支出类型"));
        // Row 0 (油费) was deleted and the new name added, so the selector holds 维修 and the cut
        // name, with nothing selected.
        QCOMPARE(types->count(), 2);
        QCOMPARE(types->itemText(0), QStringLiteral("维修"));
        QCOMPARE(types->itemText(1), QStringLiteral("停车费停车费停车费停")); // cut to 20 bytes
        QCOMPARE(s.lastMessage(), QStringLiteral("类型名称最多20个字节(10个汉字)，已截短保存为“停车费停车费停车费停”。"));
        QCOMPARE(types->currentIndex(), -1);
    }
};

// The tests drive real widgets, so the main needs a full application object.
QTEST_MAIN(TestLedger)
#include "test_ledger.moc"
