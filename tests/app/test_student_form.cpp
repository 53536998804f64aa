// The record form with add, modify and delete, driven on the real main window.
#include "app/MainWindow.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "insightwindows/CheckWindow.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "register/StudentFormPage.h"
#include "register/StudentList.h"
#include "register/StudentListPage.h"
#include "FormSession.h"
#include "support/CalendarDriver.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"
#include "ui/MessageBox.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace vanteo;
using Answer = MessageBox::Answer;

namespace {

// Drives the trainee form page of a real main window through view, add, modify and delete. It
// checks messages, form fields, list cells, the totals in s.part and the stored table. trainee
// builds a row for test::FormTrainee with empty fee and 学杂费 by default. Session adds stored, which
// reads one column of 学员管理 straight from the register in table order. Across the tests, part(3) is
// the trainee count, part(5) the 交费金额 total, part(7) the 学杂费 total and part(11) their sum.
QStringList trainee(const QString &number, const QString &name, const QString &fee = {}, const QString &misc = {})
{
    return test::FormTrainee(number, name, fee, misc);
}

// A logged-in main window on a register holding the given trainees.
struct Session : test::FormSession
{
    explicit Session(const QList<QStringList> &trainees) : FormSession(trainees) {}
    // Reads the table on its own connection, not the list, so a check on it shows what was saved
    // whatever the window shows.
    QStringList stored(const QString &column)
    {
        DatabaseConnection connection;
        RecordSet records(connection);
        connection.open(path);
        records.open(QStringLiteral("学员管理"), RecordSet::Source::Table);
        QStringList values;
        for (; !records.atEnd(); records.moveNext())
            values.append(records.field(column));
        return values;
    }
};

} // namespace

class TestStudentForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Steps through the register starting from the viewed 丙. A refused step at either end shows a
    // message and keeps the form. One 后一条 after the refused step at the front brings back 甲
    // instead of moving on to 乙.
    void viewStepsThroughTheRegister()
    {
        Session s({trainee("1", "甲"), trainee("2", "乙"), trainee("3", "丙")});
        s.list->selectRow(2);
        QVERIFY(s.trigger(QStringLiteral("&C.查看信息")));
        QCOMPARE(s.pages->currentIndex(), 1);
        QCOMPARE(s.form->mode(), StudentFormPage::Mode::View);
        QCOMPARE(s.form->text(1), QStringLiteral("丙"));
        // View mode disables 按钮新增 and the number field.
        QVERIFY(!s.button(QStringLiteral("按钮新增"))->isEnabled());
        QVERIFY(!s.form->findChild<QLineEdit *>(QStringLiteral("编辑框编号"))->isEnabled());

        s.press(QStringLiteral("按钮前一条"));
        s.press(QStringLiteral("按钮前一条"));
        QCOMPARE(s.form->text(0), QStringLiteral("1"));
        QCOMPARE(s.form->text(1), QStringLiteral("甲"));
        QVERIFY(s.script.shown().isEmpty());
        s.press(QStringLiteral("按钮前一条"));
        QCOMPARE(s.lastMessage(), QStringLiteral("已经是最前一条了"));
        QCOMPARE(s.form->text(1), QStringLiteral("甲"));
        // Once the refused step at the front is taken, 第一条 and 前一条 are disabled.
        QVERIFY(!s.button(QStringLiteral("按钮第一条"))->isEnabled());
        QVERIFY(!s.button(QStringLiteral("按钮前一条"))->isEnabled());
        s.press(QStringLiteral("按钮后一条"));
        QCOMPARE(s.form->text(1), QStringLiteral("甲"));
        s.press(QStringLiteral("按钮末一条"));
        QCOMPARE(s.form->text(0), QStringLiteral("3"));
        // At the last record 后一条 is disabled.
        QVERIFY(!s.button(QStringLiteral("按钮后一条"))->isEnabled());
        s.press(QStringLiteral("按钮前一条"));
        s.press(QStringLiteral("按钮后一条"));
        QCOMPARE(s.form->text(0), QStringLiteral("3"));
        s.press(QStringLiteral("按钮后一条"));
        QCOMPARE(s.lastMessage(), QStringLiteral("已经是最后一条了"));
        QCOMPARE(s.form->text(1), QStringLiteral("丙"));

        // "返回" closes the set: a step then finds nothing.
        s.press(QStringLiteral("按钮关闭"));
        QCOMPARE(s.pages->currentIndex(), 0);
        s.press(QStringLiteral("按钮第一条"));
        // After 返回, 第一条 fills nothing and every form text is empty.
        QVERIFY(s.form->texts().join(QString()).isEmpty());
        s.press(QStringLiteral("按钮后一条"));
        QCOMPARE(s.lastMessage(), QStringLiteral("已经是最后一条了"));
    }

    // Typing where nothing saves it would vanish on the next step: those fields take none, but
    // their text can still be selected for copying.
    void unsavableFieldsAreReadOnly_data()
    {
        QTest::addColumn<bool>("viewing"); // false: before any entry command
        QTest::newRow("view") << true;
        QTest::newRow("before any entry command") << false;
    }

    void unsavableFieldsAreReadOnly()
    {
        QFETCH(bool, viewing);
        // Sex, a date and a remark get values, so any typing that reached their widgets would show
        // in the texts.
        QStringList first = trainee("1", "甲");
        first[2] = QStringLiteral("男");
        first[8] = QStringLiteral("2024-03-05");
        first[28] = QStringLiteral("备注");
        Session s({first, trainee("2", "乙")});
        if (viewing) {
            s.list->selectRow(0);
            QVERIFY(s.trigger(QStringLiteral("&C.查看信息")));
        } else {
            // Shows the form page without triggering any entry command.
            s.pages->setCurrentIndex(1);
        }
        const QStringList shown = s.form->texts();
        auto *name = s.form->findChild<QLineEdit *>(QStringLiteral("编辑框姓名"));
        auto *enrolled = s.form->findChild<QLineEdit *>(QStringLiteral("编辑框登记日期"));
        auto *sex = s.form->findChild<QComboBox *>(QStringLiteral("组合框性别"));
        auto *remark = s.form->findChild<QPlainTextEdit *>(QStringLiteral("编辑框备注"));
        auto *picker = s.form->findChild<QCalendarWidget *>(QStringLiteral("日期框登记"));

        // Types into each kind of field: line edit, date field (whose click must not open the
        // picker), combo box (keys and popup) and plain text. The texts must stay as first shown.
        QTest::keyClicks(name, QStringLiteral("x"));
        QTest::keyClick(name, Qt::Key_Backspace);
        QTest::mouseClick(enrolled, Qt::LeftButton);
        QVERIFY(!picker->isVisible());
        QTest::keyClicks(enrolled, QStringLiteral("2020"));
        QTest::keyClick(sex, Qt::Key_Down);
        QTest::keyClicks(sex, QStringLiteral("x"));
        sex->showPopup();
        QVERIFY(!sex->view()->isVisible());
        QTest::keyClicks(remark, QStringLiteral("x"));
        QCOMPARE(s.form->texts(), shown);
        // Ctrl+A still selects the whole name, so the text stays copyable.
        QTest::keyClick(name, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(name->selectedText(), shown[1]);

        if (viewing) {
            // Stepping away and back shows the record kept none of the typing either.
            s.press(QStringLiteral("按钮后一条"));
            s.press(QStringLiteral("按钮前一条"));
            QCOMPARE(s.form->texts(), shown);
        }
        QCOMPARE(s.stored(QStringLiteral("姓名")), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));

        // Edit mode takes typing again.
        s.list->selectRow(1);
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        // In edit mode the same widgets take typing: 乙 becomes 乙x, and Down picks a sex.
        QTest::keyClicks(name, QStringLiteral("x"));
        QTest::keyClick(sex, Qt::Key_Down);
        QCOMPARE(name->text(), QStringLiteral("乙x"));
        QVERIFY(!sex->currentText().isEmpty());
    }

    // Every way off the form with typing not yet saved asks first; No (the default) keeps the
    // typing on the form, Yes drops it.
    void leavingUnsavedEditsAsks_data()
    {
        // Each row gives a way off the form, whether 新增 or 修改 was used, and the page expected
        // after Yes. That page is 0 for the list and 2 for the ledger page. It is 1 where the way
        // reopens the form, and 1 on close, where the page stays as it was while the window goes.
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("adding");
        QTest::addColumn<int>("pageAfter");
        QTest::newRow("返回 while editing") << QStringLiteral("返回") << false << 0;
        QTest::newRow("the list's tab while adding") << QStringLiteral("tab") << true << 0;
        QTest::newRow("a ledger page while editing") << QStringLiteral("&R.收入管理") << false << 2;
        QTest::newRow("another entry command while editing") << QStringLiteral("&Z.新增信息") << false << 1;
        QTest::newRow("查看信息 of another trainee while editing") << QStringLiteral("&C.查看信息") << false << 1;
        QTest::newRow("a double click in 数据检查 while editing") << QStringLiteral("数据检查") << false << 1;
        QTest::newRow("closing the window while adding") << QStringLiteral("close") << true << 1;
    }

    void leavingUnsavedEditsAsks()
    {
        QFETCH(QString, way);
        QFETCH(bool, adding);
        QFETCH(int, pageAfter);
        Session s({trainee("1", "甲"), trainee("2", "乙")});
        s.list->selectRow(0);
        QVERIFY(s.trigger(adding ? QStringLiteral("&Z.新增信息") : QStringLiteral("&F.修改信息")));
        const StudentFormPage::Mode mode = s.form->mode();
        auto *name = s.form->findChild<QLineEdit *>(QStringLiteral("编辑框姓名"));
        QTest::keyClicks(name, QStringLiteral("x"));
        const QString typed = name->text();
        // Each way runs twice, first answered No and then Yes. Selecting row 1 first lets the
        // entry commands aim at another trainee.
        const auto leave = [&] {
            if (way == QStringLiteral("返回")) {
                s.press(QStringLiteral("按钮关闭"));
            } else if (way == QStringLiteral("tab")) {
                QTabBar *tabs = s.pages->tabBar();
                QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
            } else if (way == QStringLiteral("close")) {
                s.window.close();
            } else if (way == QStringLiteral("数据检查")) {
                if (!s.window.findChild<CheckWindow *>())
                    QVERIFY(s.trigger(QStringLiteral("&J.数据检查")));
                // Opens 数据检查 once if needed, then emits traineeRequested with row 1's recordId, as
                // a double click there would.
                Q_EMIT s.window.findChild<CheckWindow *>()->traineeRequested(s.list->listModel()->row(1).recordId);
            } else {
                s.list->selectRow(1);
                QVERIFY(s.trigger(way));
            }
        };

        s.script.answer(Answer::No);
        leave();
        // After No there is exactly one YesNo question, defaulting to No. The form, its mode and
        // the typing all stay.
        QCOMPARE(s.script.shown().size(), 1);
        const MessageBox::Shown question = s.script.shown().first();
        QCOMPARE(question.buttons, MessageBox::Buttons::YesNo);
        QVERIFY(question.defaultAnswer == Answer::No);
        QCOMPARE(s.pages->currentIndex(), 1);
        QVERIFY(s.window.isVisible());
        QCOMPARE(s.form->mode(), mode);
        QCOMPARE(name->text(), typed);

        s.script.answer(Answer::Yes);
        leave();
        // After Yes a second question has been shown and the way completes. The typing is gone,
        // and nothing reached the register.
        QCOMPARE(s.script.shown().size(), 2);
        QCOMPARE(s.pages->currentIndex(), pageAfter);
        QCOMPARE(s.window.isVisible(), way != QStringLiteral("close"));
        QVERIFY(name->text() != typed);
        QCOMPARE(s.stored(QStringLiteral("姓名")), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    }

    // View and modify with no row selected each say so, and the window stays on the list.
    void viewWithoutSelectionSaysSo()
    {
        Session s({trainee("1", "甲")});
        QVERIFY(s.trigger(QStringLiteral("&C.查看信息")));
        QCOMPARE(s.lastMessage(), QStringLiteral("请选中需要查看信息的学员."));
        QCOMPARE(s.script.shown().last().title, QStringLiteral("信息："));
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        QCOMPARE(s.lastMessage(), QStringLiteral("请选中需要编辑信息的学员."));
        QVERIFY(!s.button(QStringLiteral("按钮第一条"))->isEnabled());
        QCOMPARE(s.pages->currentIndex(), 0);
    }

    // Two records share number 7. The selected row, not the number, decides which record opens and
    // which one a save changes.
    void sharedNumberOpensTheSelectedRecord()
    {
        Session s({trainee("7", "先"), trainee("7", "后")});
        s.list->selectRow(1);
        QVERIFY(s.trigger(QStringLiteral("&C.查看信息")));
        QCOMPARE(s.form->text(1), QStringLiteral("后"));
        s.list->selectRow(1);
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        QCOMPARE(s.form->text(1), QStringLiteral("后"));
        QCOMPARE(s.form->mode(), StudentFormPage::Mode::Edit);
        // Saving changes that record alone.
        s.form->setText(1, QStringLiteral("后改"));
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.stored(QStringLiteral("姓名")), (QStringList{QStringLiteral("先"), QStringLiteral("后改")}));
    }

    // Proposals follow the last record's number, not the largest. With 900 first and 0042 last the
    // proposal is 43, not 901. A last number with non-digits like A-17 gives 1, and an empty
    // register gives 1.
    void newProposesTheNextNumber_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty register") << QString() << QStringLiteral("1");
        QTest::newRow("0042") << QStringLiteral("0042") << QStringLiteral("43");
        QTest::newRow("A-17") << QStringLiteral("A-17") << QStringLiteral("1");
        QTest::newRow("317") << QStringLiteral("317") << QStringLiteral("318");
    }

    void newProposesTheNextNumber()
    {
        QFETCH(QString, last);
        QFETCH(QString, proposed);
        QList<QStringList> trainees;
        if (!last.isEmpty())
            trainees = {trainee("900", "早"), trainee(last, "晚")};
        Session s(trainees);
        // Text left on the form must be cleared by the new command.
        s.form->setText(1, QStringLiteral("leftover"));
        // Toolbar action 4 is the new command, as the mode check below confirms.
        s.window.findChild<QToolBar *>()->actions().at(4)->trigger();
        QCOMPARE(s.pages->currentIndex(), 1);
        QCOMPARE(s.form->mode(), StudentFormPage::Mode::New);
        QCOMPARE(s.form->text(0), proposed);
        QVERIFY(s.form->text(1).isEmpty());
        // The sex box starts with no choice, index -1.
        QCOMPARE(s.form->findChild<QComboBox *>(QStringLiteral("组合框性别"))->currentIndex(), -1);
    }

    // The picker opens below the field at its left edge, in global coordinates. A clicked date is
    // written as yyyy-MM-dd and closes the picker, and the field still takes typing afterwards.
    void datePickerWritesDateText()
    {
        Session s({});
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        auto *field = s.form->findChild<QLineEdit *>(QStringLiteral("编辑框交费日期"));
        auto *picker = s.form->findChild<QCalendarWidget *>(QStringLiteral("日期框登记"));
        QVERIFY(!picker->isVisible());
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(picker->isVisible());
        QCOMPARE(picker->geometry().topLeft(), field->mapToGlobal(QPoint(0, field->height())));
        Q_EMIT picker->clicked(QDate(2009, 3, 5));
        QCOMPARE(field->text(), QStringLiteral("2009-03-05"));
        QVERIFY(!picker->isVisible());
        QTest::keyClicks(field, QStringLiteral("x"));
        QCOMPARE(field->text(), QStringLiteral("2009-03-05x"));
    }

    void datePickerClosesWithoutWriting()
    {
        Session s({});
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        auto *enrolled = s.form->findChild<QLineEdit *>(QStringLiteral("编辑框登记日期"));
        auto *name = s.form->findChild<QLineEdit *>(QStringLiteral("编辑框姓名"));
        auto *picker = s.form->findChild<QCalendarWidget *>(QStringLiteral("日期框登记"));
        const QDate shown = picker->selectedDate();
        auto open = [&] {
            QTest::mouseClick(enrolled, Qt::LeftButton);
            QVERIFY(picker->isVisible());
        };

        // Keys reach the open calendar where a real keyboard under X sends them: the popup itself.
        QWidget *keys = picker;
        open();
        QTest::keyClick(keys, Qt::Key_Escape);
        QVERIFY(!picker->isVisible());

        // Typing goes into the field, not into the calendar's year.
        open();
        // The keys go to the popup yet end up in the field. Typing closes the picker and leaves
        // its selected date as it was.
        QTest::keyClicks(keys, QStringLiteral("2026-12-20"));
        QVERIFY(!picker->isVisible());
        QCOMPARE(enrolled->text(), QStringLiteral("2026-12-20"));
        QCOMPARE(picker->selectedDate(), shown);

        // Through the window, as a real click arrives while a popup is open.
        open();
        // The click goes to the window handle at the name field's centre, the way a real click
        // arrives while a popup is open.
        QTest::mouseClick(s.window.windowHandle(), Qt::LeftButton, {}, name->mapTo(&s.window, name->rect().center()));
        QVERIFY(!picker->isVisible());

        open();
        // 新增 while the picker is open: Yes drops the typing, the picker closes, and the fields
        // clear, field 14 included.
        s.script.answer(Answer::Yes); // drop what was typed
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        QVERIFY(!picker->isVisible());
        QCOMPARE(enrolled->text(), QString());
        QVERIFY(s.form->text(14).isEmpty()); // 科目1预约时间
    }

    void leftClickOnADayPicksIt_data()
    {
        QTest::addColumn<bool>("highlighted");
        QTest::newRow("the day the picker opens on") << true;
        QTest::newRow("another day") << false;
    }

    // The click moves the focus from the field into the calendar; the calendar stays to take it.
    void leftClickOnADayPicksIt()
    {
        QFETCH(bool, highlighted);
        Session s({});
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        auto *field = s.form->findChild<QLineEdit *>(QStringLiteral("编辑框交费日期"));
        auto *picker = s.form->findChild<QCalendarWidget *>(QStringLiteral("日期框登记"));
        QTest::mouseClick(field, Qt::LeftButton);
        QVERIFY(picker->isVisible());
        const QDate shown = picker->selectedDate();
        // Picks the shown day or a neighbour in the same month. From the 1st it goes to the 2nd,
        // otherwise back one day, so a shown 15th gives the 14th.
        const QDate day = highlighted ? shown : shown.addDays(shown.day() == 1 ? 1 : -1);
        // DayCell gives the widget holding the day cells and the point of the cell for that day
        // number.
        const auto [days, cell] = test::DayCell(picker, day.day());
        QTest::mouseClick(days, Qt::LeftButton, {}, cell);
        QCOMPARE(field->text(), day.toString(Qt::ISODate));
        QVERIFY(!picker->isVisible());
    }

    // The first click on the year opens its box with the picker still there, and the digits the
    // clerk types (handed to the calendar itself, as X does) go into that box, not the field.
    void yearIsTypedIntoTheYearBox()
    {
        Session s({});
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        auto *field = s.form->findChild<QLineEdit *>(QStringLiteral("编辑框交费日期"));
        auto *picker = s.form->findChild<QCalendarWidget *>(QStringLiteral("日期框登记"));
        QTest::mouseClick(field, Qt::LeftButton);
        // The first click on the year button opens the year box while the picker stays open.
        QTest::mouseClick(picker->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton")), Qt::LeftButton);
        QVERIFY(picker->isVisible());
        auto *yearBox = picker->findChild<QSpinBox *>(QStringLiteral("qt_calendar_yearedit"));
        QVERIFY(yearBox->isVisible());
        yearBox->selectAll();
        // Digits handed to the picker land in the selected year box and not in the field.
        QTest::keyClicks(picker, QStringLiteral("2020"));
        QCOMPARE(yearBox->text(), QStringLiteral("2020"));
        QVERIFY(field->text().isEmpty());
        QVERIFY(picker->isVisible());
    }

    void rightClickOnADayPicksIt()
    {
        Session s({});
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        auto *field = s.form->findChild<QLineEdit *>(QStringLiteral("编辑框交费日期"));
        auto *picker = s.form->findChild<QCalendarWidget *>(QStringLiteral("日期框登记"));
        QTest::mouseClick(field, Qt::LeftButton);
        // Setting 2026-12-01 shows December 2026, so day 14 names a single cell.
        picker->setSelectedDate(QDate(2026, 12, 1));
        const auto [days, fourteenth] = test::DayCell(picker, 14);
        QVERIFY(!fourteenth.isNull());
        // A right click picks the day just as a left click does.
        QTest::mouseClick(days, Qt::RightButton, {}, fourteenth);
        QCOMPARE(field->text(), QStringLiteral("2026-12-14"));
        QVERIFY(!picker->isVisible());
    }

    // A sex value missing from the combo's items is still shown as stored.
    void unlistedComboValueIsShownAsStored()
    {
        QStringList odd = trainee("1", "甲");
        odd[2] = QStringLiteral("未知");
        Session s({odd});
        s.list->selectRow(0);
        QVERIFY(s.trigger(QStringLiteral("&C.查看信息")));
        QCOMPARE(s.form->text(2), QStringLiteral("未知"));
    }

    void addChecksAndUpdatesInPlace()
    {
        QList<QStringList> trainees;
        // 40 trainees at 1500 and 200, plus a 41st with no amounts, give count 41, a fee total of
        // 40 × 1500 = 60000 and a 学杂费 total of 40 × 200 = 8000. O'Neil puts an apostrophe into the
        // register.
        for (int i = 1; i <= 40; ++i)
            trainees.append(trainee(QString::number(i), QStringLiteral("学员"), QStringLiteral("1500"), QStringLiteral("200")));
        trainees.append(trainee(QStringLiteral("41"), QStringLiteral("O'Neil")));
        Session s(trainees);
        QCOMPARE(s.part(3), QStringLiteral("41"));
        QCOMPARE(s.part(5), QStringLiteral("60000"));
        QCOMPARE(s.part(7), QStringLiteral("8000"));

        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        // Checks come in order: empty number, then empty name, then a number already taken. None
        // of them stores a record.
        s.form->setText(0, QString());
        s.press(QStringLiteral("按钮新增"));
        QCOMPARE(s.lastMessage(), QStringLiteral("编号不能为空!"));
        s.form->setText(0, QStringLiteral("41"));
        s.press(QStringLiteral("按钮新增"));
        QCOMPARE(s.lastMessage(), QStringLiteral("姓名不能为空!"));
        s.form->setText(1, QStringLiteral("张三"));
        s.press(QStringLiteral("按钮新增"));
        QCOMPARE(s.lastMessage(), QStringLiteral("该编号已经被占有,请重新输入编学员号."));
        QCOMPARE(s.stored(QStringLiteral("学员编号")).size(), 41);

        s.form->setText(0, QStringLiteral("318"));
        s.form->setText(10, QStringLiteral("1500"));
        s.form->setText(25, QStringLiteral("200"));
        // A remark with a line break, a comma and quotes must come back unchanged from both the
        // list and the table.
        s.form->setText(28, QStringLiteral("多行\n备注, 'quoted'"));
        s.press(QStringLiteral("按钮新增"));
        QCOMPARE(s.lastMessage(), QStringLiteral("恭喜您,新增数据成功！"));
        // The totals move by the new row alone: 42 trainees, 60000 + 1500 = 61500, 8000 + 200 =
        // 8200, and 61500 + 8200 = 69700, shown as 6.97万元.
        QCOMPARE(s.part(3), QStringLiteral("42"));
        QCOMPARE(s.part(5), QStringLiteral("61500"));
        QCOMPARE(s.part(7), QStringLiteral("8200"));
        QCOMPARE(s.part(11), QStringLiteral("6.97万元"));
        // The new record is appended as list row 41, the end of the list.
        QCOMPARE(s.cell(41, 0), QStringLiteral("318"));
        QCOMPARE(s.cell(41, 28), QStringLiteral("多行\n备注, 'quoted'"));
        // After a save the form proposes 319 and clears every other field.
        QCOMPARE(s.form->text(0), QStringLiteral("319"));
        QVERIFY(s.form->texts().mid(1).join(QString()).isEmpty());
        QCOMPARE(s.stored(QStringLiteral("备注")).last(), QStringLiteral("多行\n备注, 'quoted'"));
        QCOMPARE(s.stored(QStringLiteral("住址")).last(), QString()); // empty text, not a missing value

        // After the A-7 save the number field still holds A-7. A second 李四 under it is refused as
        // taken, which shows the first save stored A-7.
        s.form->setText(0, QStringLiteral("A-7"));
        s.form->setText(1, QStringLiteral("李四"));
        s.press(QStringLiteral("按钮新增"));
        QCOMPARE(s.form->text(0), QStringLiteral("A-7"));
        s.form->setText(1, QStringLiteral("李四"));
        s.press(QStringLiteral("按钮新增"));
        QCOMPARE(s.lastMessage(), QStringLiteral("该编号已经被占有,请重新输入编学员号."));
    }

    void refusedAddChangesNothing()
    {
        Session s({trainee("1", "甲", "100")});
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        // 51 characters, one over the 50 the message gives for 姓名.
        s.form->setText(1, QString(51, QChar(u'长')));
        s.press(QStringLiteral("按钮新增"));
        QCOMPARE(s.lastMessage(), QStringLiteral("姓名最多50个字，现在是51个字，请改短后再保存."));
        // The refused add changes neither the list, the count nor the table. The form keeps the
        // long name so it can be shortened.
        QCOMPARE(s.list->model()->rowCount(), 1);
        QCOMPARE(s.part(3), QStringLiteral("1"));
        QCOMPARE(s.form->text(1).size(), 51);
        QCOMPARE(s.stored(QStringLiteral("姓名")), QStringList{QStringLiteral("甲")});
    }

    void refusedModifyChangesNothing()
    {
        Session s({trainee("1", "甲", "100", "10")});
        s.list->selectRow(0);
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        s.form->setText(10, QStringLiteral("900"));
        // 256 characters, one over the remark's 255. The fee typed with it must not be stored
        // either.
        s.form->setText(28, QString(256, QChar(u'备')));
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.lastMessage(), QStringLiteral("备注最多255个字，现在是256个字，请改短后再保存."));
        QCOMPARE(s.pages->currentIndex(), 1);
        QCOMPARE(s.cell(0, 10), QStringLiteral("100"));
        QCOMPARE(s.part(5), QStringLiteral("100"));
        QCOMPARE(s.form->text(10), QStringLiteral("900"));
        QCOMPARE(s.stored(QStringLiteral("交费金额")), QStringList{QStringLiteral("100")});
        // The amounts still count as edited: a successful save afterwards adds the difference.
        s.form->setText(28, QStringLiteral("短备注"));
        s.press(QStringLiteral("按钮修改"));
        // The fee still counts as changed, so the later save adds 900 - 100 = 800 to the total of
        // 100.
        QCOMPARE(s.part(5), QStringLiteral("900"));
    }

    void modifyAfterASortRewritesTheEditedRow()
    {
        Session s({trainee("1", "乙"), trainee("2", "甲")});
        s.list->selectRow(0);
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        // Sorting twice by column 0 gives descending order, so the edited 乙 (number 1) moves from
        // row 0 to row 1.
        s.window.studentPage()->setSelectedHeaderColumn(0);
        s.window.studentPage()->sortBySelectedColumn(); // ascending
        s.window.studentPage()->setSelectedHeaderColumn(0);
        s.window.studentPage()->sortBySelectedColumn(); // descending: "2" is now row 0
        QCOMPARE(s.cell(0, 0), QStringLiteral("2"));
        s.form->setText(1, QStringLiteral("乙改"));
        // The save rewrites the edited record's row, now row 1, and leaves 甲 on row 0.
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.cell(0, 1), QStringLiteral("甲"));
        QCOMPARE(s.cell(1, 1), QStringLiteral("乙改"));
    }

    void doubleClickViewsTheRow()
    {
        Session s({trainee("1", "甲"), trainee("2", "乙")});
        // A click selects the row before the double click on it opens the view.
        const QRect second = s.list->visualRect(s.list->model()->index(1, 1));
        QTest::mouseClick(s.list->viewport(), Qt::LeftButton, {}, second.center());
        QTest::mouseDClick(s.list->viewport(), Qt::LeftButton, {}, second.center());
        QCOMPARE(s.pages->currentIndex(), 1);
        QCOMPARE(s.form->text(1), QStringLiteral("乙"));
    }

    // Totals change by the difference from the last saved amount. 2500 + (1800 - 1500) = 2800,
    // then + (2000 - 1800) = 3000, and a change to 车型 alone leaves 3000.
    void modifyAddsOnlyTheDifference()
    {
        Session s({trainee("1", "甲", "1000"), trainee("2", "O'Neil", "1500", "100")});
        s.list->selectRow(1);
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        s.form->setText(10, QStringLiteral("1800"));
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.lastMessage(), QStringLiteral("恭喜您,数据修改成功！"));
        QCOMPARE(s.pages->currentIndex(), 0);
        QCOMPARE(s.part(5), QStringLiteral("2800"));
        QCOMPARE(s.cell(1, 10), QStringLiteral("1800"));
        // The form keeps the record after returning to the list, so a second amount can be saved
        // from it.
        s.form->setText(10, QStringLiteral("2000"));
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.part(5), QStringLiteral("3000"));
        s.form->setText(3, QStringLiteral("C2"));
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.part(5), QStringLiteral("3000"));
        QCOMPARE(s.part(7), QStringLiteral("100"));
        QCOMPARE(s.stored(QStringLiteral("交费金额")), (QStringList{QStringLiteral("1000"), QStringLiteral("2000")}));
        QCOMPARE(s.stored(QStringLiteral("姓名")).last(), QStringLiteral("O'Neil"));
        QCOMPARE(s.cell(1, 3), QStringLiteral("C2"));
        QCOMPARE(s.cell(0, 10), QStringLiteral("1000"));
    }

    void traineeWithoutNumberCanBeViewedEditedAndDeleted()
    {
        Session s({trainee("1", "甲")});
        {
            // A converted register may hold a record without a number.
            DatabaseConnection connection;
            QVERIFY(connection.open(s.path));
            QVERIFY(connection.execute(QStringLiteral("insert into 学员管理 (姓名, 交费金额) values ('无号', '70')")));
        }
        // The inserted row shows in the window only after 刷新.
        QVERIFY(s.trigger(QStringLiteral("&X.刷新显示")));
        s.list->selectRow(1);
        QVERIFY(s.trigger(QStringLiteral("&C.查看信息")));
        QCOMPARE(s.form->text(1), QStringLiteral("无号"));
        QCOMPARE(s.form->text(10), QStringLiteral("70"));

        s.list->selectRow(1);
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        QCOMPARE(s.form->text(1), QStringLiteral("无号"));
        s.form->setText(1, QStringLiteral("有名"));
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.stored(QStringLiteral("姓名")), (QStringList{QStringLiteral("甲"), QStringLiteral("有名")}));
        QCOMPARE(s.cell(1, 1), QStringLiteral("有名"));

        s.list->selectRow(1);
        s.script.answer(Answer::Ok);
        QVERIFY(s.trigger(QStringLiteral("&D.删除信息")));
        QCOMPARE(s.stored(QStringLiteral("姓名")), QStringList{QStringLiteral("甲")});
    }

    void deleteAsksAndAdjusts()
    {
        // Two records share number 5. Fees of 1500.5 + 100 + 300 give the 1900 shown in part 5.
        Session s({trainee("5", "甲", "1500.5", "20"), trainee("5", "乙", "100"), trainee("6", "丙", "300")});
        QCOMPARE(s.part(5), QStringLiteral("1900"));
        QVERIFY(s.trigger(QStringLiteral("&D.删除信息")));
        QCOMPARE(s.lastMessage(), QStringLiteral("请选中需要删除的学员."));

        s.list->selectRow(0);
        // Cancel keeps all three rows in both the list and the table.
        s.script.answer(Answer::Cancel);
        QVERIFY(s.trigger(QStringLiteral("&D.删除信息")));
        QCOMPARE(s.list->model()->rowCount(), 3);
        QCOMPARE(s.stored(QStringLiteral("学员编号")).size(), 3);

        s.list->selectRow(0);
        s.script.answer(Answer::Ok);
        QVERIFY(s.trigger(QStringLiteral("&D.删除信息")));
        QCOMPARE(s.lastMessage(), QStringLiteral("删除成功."));
        // Only the selected record goes, though another shares its number.
        QCOMPARE(s.stored(QStringLiteral("姓名")), (QStringList{QStringLiteral("乙"), QStringLiteral("丙")}));
        QCOMPARE(s.list->model()->rowCount(), 2);
        QCOMPARE(s.cell(0, 1), QStringLiteral("乙"));
        QCOMPARE(s.part(3), QStringLiteral("2"));
        // With 甲 gone the fee total is 100 + 300 = 400. Its 20 of 学杂费 goes with it, leaving 0, and
        // the sum of 400 shows as 400元.
        QCOMPARE(s.part(5), QStringLiteral("400"));
        QCOMPARE(s.part(7), QStringLiteral("0"));
        QCOMPARE(s.part(11), QStringLiteral("400元"));
    }

    // A fee that is no amount would count as 0 (or as its leading digits) in every total.
    void feesMustBeAmounts()
    {
        // 学杂费 starts as 3,800, a text that is not an amount.
        Session s({trainee("1", "甲", "100", "3,800")});
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        s.form->setText(1, QStringLiteral("张三"));
        // An add with the fee written in words is refused and stores nothing. The form keeps the
        // text.
        s.form->setText(10, QStringLiteral("四千五百"));
        s.press(QStringLiteral("按钮新增"));
        QCOMPARE(s.lastMessage(), QStringLiteral("“交费金额”要填金额（如 4500 或 4500.50），“四千五百”不是金额，没有保存。"));
        QCOMPARE(s.stored(QStringLiteral("姓名")), QStringList{QStringLiteral("甲")});
        QCOMPARE(s.form->text(10), QStringLiteral("四千五百"));
        s.form->setText(10, QStringLiteral("4500.50"));
        s.press(QStringLiteral("按钮新增"));
        // 4500.50 is stored exactly as typed.
        QCOMPARE(s.stored(QStringLiteral("交费金额")), (QStringList{QStringLiteral("100"), QStringLiteral("4500.50")}));

        // A register that already holds another text opens as before; a change must mend it.
        s.list->selectRow(0);
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        s.form->setText(1, QStringLiteral("甲二"));
        // A change to the name alone still checks every amount, so the stored 3,800 blocks the
        // save until it is mended.
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.lastMessage(), QStringLiteral("“学杂费”要填金额（如 4500 或 4500.50），“3,800”不是金额，没有保存。"));
        QCOMPARE(s.stored(QStringLiteral("姓名")).first(), QStringLiteral("甲"));
        s.form->setText(25, QStringLiteral("3800"));
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.stored(QStringLiteral("学杂费")).first(), QStringLiteral("3800"));
    }
};

QTEST_MAIN(TestStudentForm)
#include "test_student_form.moc"
