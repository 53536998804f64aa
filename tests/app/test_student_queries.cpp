// Queries of the query bar and the column tools of the trainee list, on the real main window.
#include "app/MainWindow.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/SettingsFile.h"
#include "lists/RecordListView.h"
#include "register/StudentList.h"
#include "register/StudentListPage.h"
#include "register/StudentQuery.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace vanteo;
using Answer = MessageBox::Answer;

namespace {

// Drives the real main window through the trainee list's query bar, sort, delete, clear and
// column-hiding actions, then checks the list, the stored register and the status parts. Each test
// builds a Session, which writes a register holding the given trainees, starts the window and
// finds the list view. The Session helpers pick the query field and fill the edits by object name,
// then click the shared query button. Column actions need an earlier clickHeader on the column.
// Any action that asks a question needs script.answer set before it is triggered, so the scripted
// message box can reply.
QStringList trainee(const QString &number, const QString &name, const QString &carClass = {},
                    const QString &enrolled = {}, const QString &fee = {})
{
    QStringList fields = test::TraineeFields(number, name);
    fields[3] = carClass;
    fields[8] = enrolled;
    fields[FeeColumn] = fee;
    return fields;
}

// Owns one running main window over a register built for the test. m_path is declared first so it
// is set before the constructor body writes the register there.
struct Session : test::MainWindowSession
{
    // The register file, or the intake when the scenarios run on a server.
    const QString m_path;
    // The register must exist before start() so the window opens it with the fixture rows. The
    // list is looked up only after start() because it is found by object name among the window's
    // children.
    explicit Session(const QList<QStringList> &trainees) : m_path(scenarioRegister(QStringLiteral("a.mdb")))
    {
        TEST_SETUP(test::MakeRegister(m_path, trainees));
        TEST_SETUP(start());
        // The window's pages exist once the operator is logged in.
        list = window.findChild<RecordListView *>(QStringLiteral("超级列表框1"));
    }

    // Stays null if the lookup fails, and the helpers below dereference it without checking.
    RecordListView *list = nullptr;
    QString path() const { return m_path; }
    // Reads column 1 of the selected row, so after a sort it names the trainee the selection
    // followed.
    QString selectedName() { return list->model()->index(list->selectedRow(), 1).data().toString(); }

    // Reads the view's model row by row, so the result shows the current filter and sort order,
    // not the stored order.
    QStringList column(int c)
    {
        QStringList values;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            values.append(list->model()->index(row, c).data().toString());
        return values;
    }
    // Returns false when the action cannot be triggered, so the caller's QVERIFY fails there.
    // [[nodiscard]] keeps that result from being dropped. If the field name is not in the box,
    // findText gives -1 and the box is left with no current item.
    [[nodiscard]] bool fuzzy(const QString &field, const QString &text)
    {
        if (!trigger("按条件模糊查询"))
            return false;
        auto *fields = child<QComboBox>("组合框1");
        fields->setCurrentIndex(fields->findText(field));
        child<QLineEdit>("编辑框1")->setText(text);
        child<QPushButton>("按钮1")->click();
        return true;
    }
    // Uses the same query button as fuzzy but the second field box and the two date edits, so only
    // the date query's widgets are set.
    [[nodiscard]] bool dateRange(const QString &field, const QDate &from, const QDate &to)
    {
        if (!trigger("按时间精确查询"))
            return false;
        auto *fields = child<QComboBox>("组合框2");
        fields->setCurrentIndex(fields->findText(field));
        child<QDateEdit>("日期框1")->setDate(from);
        child<QDateEdit>("日期框2")->setDate(to);
        child<QPushButton>("按钮1")->click();
        return true;
    }
    // Clicks the middle of the section, 5 pixels below the header's top. sectionViewportPosition
    // allows for horizontal scrolling.
    void clickHeader(int column)
    {
        QHeaderView *header = list->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, 5));
    }
};

} // namespace

class TestStudentQueries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Expected patterns: "张三" gives "%张%三%%", and a space between characters adds another "%".
    // Input that is empty or only spaces collapses to "%%". The apostrophe stays as typed. "𠀋" is
    // one character, not two halves.
    void fuzzyPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pattern");
        QTest::newRow("two characters") << QStringLiteral("张三") << QStringLiteral("%张%三%%");
        QTest::newRow("inner space") << QStringLiteral("张 三") << QStringLiteral("%张%%%三%%");
        QTest::newRow("spaces only") << QStringLiteral("   ") << QStringLiteral("%%");
        QTest::newRow("empty") << QString() << QStringLiteral("%%");
        QTest::newRow("apostrophe") << QStringLiteral("O'") << QStringLiteral("%O%'%%");
        QTest::newRow("character beyond the basic plane") << QStringLiteral("𠀋") << QStringLiteral("%𠀋%%");
    }

    void fuzzyPattern()
    {
        QFETCH(QString, text);
        QFETCH(QString, pattern);
        QCOMPARE(FuzzyPattern(text), pattern);
    }

    // Matches keep character order, so "张三" finds 1, 2 and 3 but not "三张". Space-only text on 车型
    // drops trainee 7, which has no class. "c1" also finds "C1". The quote-laden text matches no
    // name.
    void fuzzyQueries_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("张三 in order") << QStringLiteral("姓名") << QStringLiteral("张三") << QStringList{"1", "2", "3"};
        QTest::newRow("张 三 with a space") << QStringLiteral("姓名") << QStringLiteral("张 三") << QStringList{"1", "2", "3"};
        QTest::newRow("spaces only: every value") << QStringLiteral("姓名") << QStringLiteral("  ")
                                                  << QStringList{"1", "2", "3", "4", "5", "6", "7"};
        QTest::newRow("spaces only skips missing values") << QStringLiteral("车型") << QStringLiteral(" ")
                                                          << QStringList{"1", "2", "3", "4", "5", "6"};
        QTest::newRow("c1 matches C1") << QStringLiteral("车型") << QStringLiteral("c1") << QStringList{"1", "3"};
        QTest::newRow("brace at the end") << QStringLiteral("姓名") << QStringLiteral("{") << QStringList{"5"};
        QTest::newRow("tilde at the end") << QStringLiteral("姓名") << QStringLiteral("a~") << QStringList{"6"};
        QTest::newRow("apostrophe") << QStringLiteral("姓名") << QStringLiteral("O'N") << QStringList{"7"};
        QTest::newRow("injection text is only text") << QStringLiteral("姓名") << QStringLiteral("' or '1'='1")
                                                     << QStringList{};
    }

    void fuzzyQueries()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        // Only trainees 1 and 2 have fees, and trainee 7 has an empty car class.
        Session s({trainee("1", "张三", "C1", {}, "100"), trainee("2", "张小三", "B2", {}, "200"), trainee("3", "老张三丰", "c1"),
                   trainee("4", "三张", "C2"), trainee("5", "x{", "B1"), trainee("6", "a~", "B1"),
                   trainee("7", "O'Neil")});
        s.part(11); // before the query
        // A filter must leave parts 11 and 15 unchanged, while part 3 must follow the number of
        // listed rows.
        const QString incomeBefore = s.part(11), balanceBefore = s.part(15);
        QVERIFY(s.fuzzy(field, text));
        QCOMPARE(s.column(0), numbers);
        QCOMPARE(s.part(3), QString::number(numbers.size()));
        QCOMPARE(s.part(11), incomeBefore);
        QCOMPARE(s.part(15), balanceBefore);
    }

    void dateRanges_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("numbers");
        // Both ends are inclusive, so the 31st and the single day 2009-04-01 are found. A reversed
        // range finds nothing. Trainee 5's "2009-3-5" is never matched by March.
        QTest::newRow("March 2009") << QDate(2009, 3, 1) << QDate(2009, 3, 31) << QStringList{"1", "2", "3"};
        QTest::newRow("reversed") << QDate(2009, 3, 31) << QDate(2009, 3, 1) << QStringList{};
        QTest::newRow("one day") << QDate(2009, 4, 1) << QDate(2009, 4, 1) << QStringList{"4"};
    }

    void dateRanges()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, numbers);
        Session s({trainee("1", "甲", {}, "2009-03-01", "10"), trainee("2", "乙", {}, "2009-03-15", "20"),
                   trainee("3", "丙", {}, "2009-03-31", "30"), trainee("4", "丁", {}, "2009-04-01", "40"),
                   trainee("5", "戊", {}, "2009-3-5", "50")});
        QVERIFY(s.dateRange(QStringLiteral("登记日期"), from, to));
        QCOMPARE(s.column(0), numbers);
        QCOMPARE(s.part(3), QString::number(numbers.size()));
        // Each fixture fee is the trainee number times 10, so March expects 10+20+30 = 60 in part
        // 5.
        int fees = 0;
        for (const QString &number : numbers)
            fees += number.toInt() * 10;
        QCOMPARE(s.part(5), QString::number(fees));
        // A date query hides the fuzzy field box and gives the group box a fixed width.
        QVERIFY(!s.child<QWidget>("组合框1")->isVisible());
        QCOMPARE(s.child<QWidget>("分组框1")->width(), 571);
    }

    // With no field chosen, the query button shows exactly one warning and leaves the single row
    // listed.
    void queryNeedsAColumn()
    {
        Session s({trainee("1", "甲")});
        s.child<QPushButton>("按钮1")->click();
        QCOMPARE(s.script.shown().size(), 1);
        QCOMPARE(s.script.shown()[0].text, QStringLiteral("请选择一个查询条件."));
        QCOMPARE(s.script.shown()[0].title, QStringLiteral("缺少查询条件"));
        QCOMPARE(s.list->model()->rowCount(), 1);
    }

    // The header choice is used up by a sort, so a second trigger without a new click only warns.
    // The direction alternates between sorts even when the column changes, and the selection
    // follows the "A" record.
    void sortsAlternateAndKeepTheSelection()
    {
        Session s({trainee("1", "b"), trainee("2", "_c"), trainee("3", "A"), trainee("4", "B")});
        s.list->selectRow(2); // "A"
        s.clickHeader(1);
        QCOMPARE(s.window.studentPage()->selectedHeaderColumn(), 1);
        QVERIFY(s.trigger("&P.按该列排序"));
        // Ascending; "b" and "B" are equal keys, the underscore sorts after letters.
        QCOMPARE(s.column(1), (QStringList{"A", "b", "B", "_c"}));
        // "A" now sorts first, so the selection moved with it to row 0.
        QCOMPARE(s.list->selectedRow(), 0);
        QVERIFY(s.trigger("&P.按该列排序"));
        QCOMPARE(s.script.shown().last().text, QStringLiteral("请先点击选中需要操作的列的表头."));
        s.clickHeader(0);
        QVERIFY(s.trigger("&P.按该列排序"));
        QCOMPARE(s.column(0), (QStringList{"4", "3", "2", "1"})); // descending, whatever the column
        QCOMPARE(s.list->model()->index(s.list->selectedRow(), 1).data().toString(), QStringLiteral("A"));
        s.clickHeader(0);
        QVERIFY(s.trigger("&P.按该列排序"));
        QCOMPARE(s.column(0), (QStringList{"1", "2", "3", "4"}));
    }

    // After two sorts the selection sits on "a", which is trainee 3 in the last view row. The
    // confirmation must name that trainee, and only that record may leave storage.
    void deleteHitsThePickedTraineeAfterSorts()
    {
        Session s({trainee("1", "c"), trainee("2", "d"), trainee("3", "a"), trainee("4", "b")});
        s.list->selectRow(1); // "d"
        s.clickHeader(1);
        QVERIFY(s.trigger("&P.按该列排序")); // ascending
        s.list->selectRow(0); // "a"
        s.clickHeader(1);
        QVERIFY(s.trigger("&P.按该列排序")); // descending
        QCOMPARE(s.column(1), (QStringList{"d", "c", "b", "a"}));
        QCOMPARE(s.selectedName(), QStringLiteral("a"));

        // Queued before the trigger so the confirmation box gets Ok. The confirmation is second to
        // last because another message follows it.
        s.script.answer(Answer::Ok);
        QVERIFY(s.trigger("&D.删除信息"));
        QCOMPARE(s.script.shown()[s.script.shown().size() - 2].text, QStringLiteral("确认真的删除此条记录吗?\n学员编号：3  姓名：a"));
        QCOMPARE(test::StoredColumn(s.path(), QStringLiteral("姓名")), (QStringList{"c", "d", "b"}));
        QCOMPARE(s.column(1), (QStringList{"d", "c", "b"}));
    }

    // The filter lists trainees 1 and 3, so the clear removes only them. Part 5 then holds trainee
    // 2's 200, and part 11 holds "200元".
    void clearDeletesTheListedTraineesOnly()
    {
        Session s({trainee("1", "甲", "C1", {}, "100"), trainee("2", "乙", "C2", {}, "200"), trainee("3", "丙", "C1", {}, "300")});
        QVERIFY(s.fuzzy(QStringLiteral("车型"), QStringLiteral("C1")));
        QCOMPARE(s.column(1), (QStringList{"甲", "丙"}));
        s.script.answer(Answer::Yes);
        QVERIFY(s.trigger("&4.初始化数据"));
        QCOMPARE(s.script.shown()[0].text, QStringLiteral("本操作将删除列表中的2名学员并清空收支记录，建议先备份数据库。是否继续本操作？"));
        QCOMPARE(s.lastMessage(), QStringLiteral("数据初始化成功."));
        QCOMPARE(test::StoredColumn(s.path(), QStringLiteral("姓名")), QStringList{"乙"});
        QCOMPARE(s.column(1), QStringList{"乙"});
        QCOMPARE(s.part(5), QStringLiteral("200"));
        QCOMPARE(s.part(11), QStringLiteral("200元"));
    }

    // The clear must either finish or delete nothing; this test holds a lock so the clear cannot
    // commit.
    void failedClearDeletesNothingAndSaysSo()
    {
        Session s({trainee("1", "甲"), trainee("2", "乙")});
        // A reader in a transaction of its own keeps the clear from committing.
        DatabaseConnection reader;
        RecordSet read(reader);
        QVERIFY(reader.open(s.path()) && reader.beginTransaction());
        // A server lets readers and writers pass each other; only a lock held keeps the clear out.
        if (test::ScenariosOnServer())
            QVERIFY(reader.execute(QStringLiteral("lock table 学员管理 in share mode")));
        QVERIFY(read.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
        s.script.answer(Answer::Yes);
        QVERIFY(s.trigger("&4.初始化数据"));
        QCOMPARE(s.lastMessage(), QStringLiteral("数据初始化失败，没有删除任何学员."));
        // The rollback comes after the failure is seen, so the read-back below checks the state
        // the failed clear left.
        reader.rollback();
        QCOMPARE(test::StoredColumn(s.path(), QStringLiteral("姓名")), (QStringList{"甲", "乙"}));
        QCOMPARE(s.column(1), (QStringList{"甲", "乙"}));
        QCOMPARE(s.part(3), QStringLiteral("2"));
    }

    // Without a chosen header, hiding only warns and writes no setting. Hidden columns are stored
    // as "3,5,", with a trailing comma. Section sizes are checked after a refresh. Showing all
    // columns clears the setting and fits widths to their content.
    void hideAndShowAllColumns()
    {
        Session s({trainee("1", "一个相当长的名字用来撑宽这一列")});
        QHeaderView *header = s.list->horizontalHeader();
        QVERIFY(s.trigger("&Y.隐藏该列"));
        QCOMPARE(s.script.shown().last().text, QStringLiteral("请先点击选中需要操作的列的表头."));
        QVERIFY(SettingsFile().read(HiddenColumnsSection, HiddenColumnsKey).isEmpty());

        s.clickHeader(3);
        QVERIFY(s.trigger("&Y.隐藏该列"));
        s.clickHeader(5);
        QVERIFY(s.trigger("&Y.隐藏该列"));
        QCOMPARE(SettingsFile().read(HiddenColumnsSection, HiddenColumnsKey), QStringLiteral("3,5,"));
        QVERIFY(s.trigger("&X.刷新显示"));
        QCOMPARE(header->sectionSize(3), 0);
        QCOMPARE(header->sectionSize(5), 0);

        QVERIFY(s.trigger("&Q.取消所有隐藏"));
        QVERIFY(header->sectionSize(3) > 0);
        QVERIFY(header->sectionSize(1) > 150); // fitted to the long name, not its starting width
        QCOMPARE(SettingsFile().read(HiddenColumnsSection, HiddenColumnsKey), QString());
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestStudentQueries)
#include "test_student_queries.moc"
