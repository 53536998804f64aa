// The record form and the list when another desk changed or deleted the trainee on show.
#include "app/MainWindow.h"
#include "data/DatabaseConnection.h"
#include "lists/RecordListView.h"
#include "register/StudentFormPage.h"
#include "register/StudentList.h"
#include "FormSession.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestStep.h"
#include "ui/MessageBox.h"

#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace vanteo;

namespace {

// Drives the trainee form and list on a register that a second connection changes while the window
// has a trainee open. Session adds otherDesk, which runs one statement on its own
// DatabaseConnection to the same register path, so the window meets the change only when it next
// saves or deletes. Each test opens a trainee and lets the other desk update, delete or insert. It
// then presses a form button or triggers a menu command. The checks cover the message, the form
// fields, the list, the totals in s.part and what test::StoredColumn reads back. AddressField is
// the form index of the 住址 field.
constexpr int AddressField = 11; // 住址

const QString ChangedWhileEditing =
    QStringLiteral("该学员的资料刚被其他电脑修改过,本次修改没有保存.\n表单中现在是最新的资料,请核对后再修改.");

QStringList trainee(const QString &number, const QString &name, const QString &fee)
{
    return test::FormTrainee(number, name, fee);
}

struct Session : test::FormSession
{
    explicit Session(const QList<QStringList> &trainees) : FormSession(trainees) {}
    // Another desk's statement, on a connection of its own.
    void otherDesk(const QString &statement)
    {
        // The connection is separate from the window's. TEST_SETUP checks the open and the
        // statement together, and && skips the statement when the open fails.
        DatabaseConnection connection;
        TEST_SETUP(connection.open(path) && connection.execute(statement));
    }
};

} // namespace

class TestOtherDeskChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A save refused for another desk's change keeps what the clerk typed; the other fields
    // take what that desk stored, and the next save goes through.
    void modifyOfAChangedTraineeKeepsWhatWasTyped()
    {
        Session s({trainee("1", "甲", "100"), trainee("2", "乙", "50")});
        s.list->selectRow(0);
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        // With nothing typed, the form simply shows what is stored now.
        s.otherDesk(QStringLiteral("update 学员管理 set 住址 = '东街' where 学员编号 = '1'"));
        // The save finds the record changed under it. With no field typed, the refusal carries
        // only the short message and the address field reloads to 东街.
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.lastMessage(), ChangedWhileEditing);
        QCOMPARE(s.form->text(AddressField), QStringLiteral("东街"));

        // This time the other desk changes name, fee and address, while the clerk types a new name
        // and 车型 (field 3). Only 姓名 changed on both sides, so the message lists it alone, with the
        // value the other desk stored.
        s.otherDesk(QStringLiteral("update 学员管理 set 姓名 = '甲二', 交费金额 = '300', 住址 = '西街' where 学员编号 = '1'"));
        s.form->setText(1, QStringLiteral("甲改"));
        s.form->setText(3, QStringLiteral("C2"));
        s.press(QStringLiteral("按钮修改"));

        QCOMPARE(s.lastMessage(), QStringLiteral("该学员的资料刚被其他电脑修改过,本次修改没有保存.\n"
                                                 "您改过的栏目仍是您输入的内容,其余栏目现在是最新的资料,请核对后再修改.\n"
                                                 "下列栏目其他电脑也改过,保存后将被您输入的内容替换:\n姓名: 现存为\u201c甲二\u201d"));
        QCOMPARE(s.script.shown().last().icon, MessageBox::Icon::Warning);
        // The form stays on page 1 with its edits pending instead of going back to the list.
        QCOMPARE(s.pages->currentIndex(), 1);
        QCOMPARE(s.form->text(1), QStringLiteral("甲改"));
        QCOMPARE(s.form->text(3), QStringLiteral("C2"));
        // Fields the clerk left alone take the other desk's values: fee 300 and address 西街.
        QCOMPARE(s.form->text(FeeColumn), QStringLiteral("300"));
        QCOMPARE(s.form->text(AddressField), QStringLiteral("西街"));
        QVERIFY(s.form->hasUnsavedEdits());
        // The list row and the fee total reload too: 300 from the other desk plus 50 for 乙 gives
        // 350. None of the clerk's typing is stored yet.
        QCOMPARE(s.cell(0, 1), QStringLiteral("甲二"));
        QCOMPARE(s.part(5), QStringLiteral("350"));
        QCOMPARE(test::StoredColumn(s.path, QStringLiteral("姓名")), (QStringList{"甲二", "乙"}));

        // Saved again, the typing goes over what the other desk stored, and the totals follow.
        s.form->setText(FeeColumn, QStringLiteral("320"));
        // The second save goes through. The address keeps 西街 because the clerk never typed one.
        s.press(QStringLiteral("按钮修改"));
        QCOMPARE(s.lastMessage(), QStringLiteral("恭喜您,数据修改成功！"));
        QCOMPARE(test::StoredColumn(s.path, QStringLiteral("姓名")), (QStringList{"甲改", "乙"}));
        QCOMPARE(test::StoredColumn(s.path, QStringLiteral("车型")), (QStringList{"C2", ""}));
        QCOMPARE(test::StoredColumn(s.path, QStringLiteral("住址")), (QStringList{"西街", ""}));
        QCOMPARE(test::StoredColumn(s.path, QStringLiteral("交费金额")), (QStringList{"320", "50"}));
        // 370 is the new 320 plus 乙's 50.
        QCOMPARE(s.part(5), QStringLiteral("370"));
    }

    // The other desk deletes the trainee being edited. The save is refused, the window goes back
    // to the list page and the row is dropped, leaving count 1 and fee total 50 from 乙 alone.
    void modifyOfADeletedTraineeDropsItsRow()
    {
        Session s({trainee("1", "甲", "100"), trainee("2", "乙", "50")});
        s.list->selectRow(0);
        QVERIFY(s.trigger(QStringLiteral("&F.修改信息")));
        s.otherDesk(QStringLiteral("delete from 学员管理 where 学员编号 = '1'"));
        s.form->setText(1, QStringLiteral("甲改"));
        s.press(QStringLiteral("按钮修改"));

        QCOMPARE(s.lastMessage(), QStringLiteral("该学员已被其他电脑删除,本次修改没有保存."));
        QCOMPARE(s.pages->currentIndex(), 0);
        QCOMPARE(s.list->model()->rowCount(), 1);
        QCOMPARE(s.cell(0, 1), QStringLiteral("乙"));
        QCOMPARE(s.part(3), QStringLiteral("1"));
        QCOMPARE(s.part(5), QStringLiteral("50"));
        QCOMPARE(test::StoredColumn(s.path, QStringLiteral("姓名")), QStringList{"乙"});
    }

    // The list still shows 甲 when the delete is asked for, so the first delete is refused and the
    // list reloads to 甲二. The second delete, made against what the list now shows, goes through.
    void deleteOfAChangedTraineeIsRefused()
    {
        Session s({trainee("1", "甲", "100")});
        s.otherDesk(QStringLiteral("update 学员管理 set 姓名 = '甲二'"));
        s.list->selectRow(0);
        s.script.answer(MessageBox::Answer::Ok);
        QVERIFY(s.trigger(QStringLiteral("&D.删除信息")));

        QCOMPARE(s.lastMessage(), QStringLiteral("该学员的资料刚被其他电脑修改过,没有删除.\n列表中现在是最新的资料,请核对后再删除."));
        QCOMPARE(test::StoredColumn(s.path, QStringLiteral("姓名")), QStringList{"甲二"});
        QCOMPARE(s.cell(0, 1), QStringLiteral("甲二"));
        // Now that the list shows it, it goes.
        s.list->selectRow(0);
        s.script.answer(MessageBox::Answer::Ok);
        QVERIFY(s.trigger(QStringLiteral("&D.删除信息")));
        QCOMPARE(s.lastMessage(), QStringLiteral("删除成功."));
        QCOMPARE(test::StoredColumn(s.path, QStringLiteral("姓名")), QStringList{});
    }

    // The form proposes 8, one past the last number 7. When the other desk takes 8 first, the save
    // moves the trainee to 9 and shows a note before the success message; 10 is proposed next.
    void addOfAProposedNumberTakenMeanwhileTakesTheNext()
    {
        Session s({trainee("7", "甲", "")});
        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        QCOMPARE(s.form->text(0), QStringLiteral("8"));
        s.otherDesk(QStringLiteral("insert into 学员管理 (学员编号, 姓名) values ('8', '乙')"));
        s.form->setText(1, QStringLiteral("丙"));
        s.press(QStringLiteral("按钮新增"));

        const auto shown = s.script.shown();
        QVERIFY(shown.size() >= 2);
        QCOMPARE(shown.at(shown.size() - 2).text, QStringLiteral("学员编号8刚被其他电脑占用,该学员改用编号9保存."));
        QCOMPARE(s.lastMessage(), QStringLiteral("恭喜您,新增数据成功！"));
        QCOMPARE(test::StoredColumn(s.path, QStringLiteral("学员编号")), (QStringList{"7", "8", "9"}));
        // Row 1 of the list holds the saved 9, so this save did not put the other desk's 8 into
        // the list.
        QCOMPARE(s.cell(1, 0), QStringLiteral("9"));
        QCOMPARE(s.form->text(0), QStringLiteral("10"));
    }
};

QTEST_MAIN(TestOtherDeskChanges)
#include "test_other_desk_changes.moc"
