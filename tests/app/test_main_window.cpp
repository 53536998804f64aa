// The main window started on a fresh run directory, read through its named controls.
#include "BuildSettings.h"
#include "app/MainWindow.h"
#include "app/WindowPlacement.h"
#include "data/DatabaseTemplate.h"
#include "data/SettingsFile.h"
#include "data/TraineeColumns.h"
#include "lists/RecordListView.h"
#include "register/StudentFormPage.h"
#include "register/StudentList.h"
#include "support/MainWindowSession.h"
#include "support/LoginDriver.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/WindowOnScreen.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

using namespace vanteo;

// Registers std::optional<QRect> with Qt's meta-type system so openingGeometry_data can hold it in
// a column. An empty optional means no placement was kept, which differs from the "empty geometry
// kept" row, where an empty QRect was kept.
Q_DECLARE_METATYPE(std::optional<QRect>)

namespace {

// Reads status-bar part number index through its object name 状态条1_<index>. In the tests below,
// even parts carry captions and odd parts their values; part 16 holds the exams note and part 17
// the default-password warning. A missing label returns a "<no part N>" text, so a QCOMPARE fails
// with a readable value instead of crashing.
QString part(const MainWindow &window, int index)
{
    auto *label = window.findChild<QLabel *>(QStringLiteral("状态条1_%1").arg(index));
    return label ? label->text() : QStringLiteral("<no part %1>").arg(index);
}

// Finds the trainee list by its object name; the callers dereference the result directly.
RecordListView *studentList(const MainWindow &window)
{
    return window.findChild<RecordListView *>(QStringLiteral("超级列表框1"));
}

// Looks an action up by its object name. For menu entries that name is the caption with its
// mnemonic, such as "&X.刷新显示", so a caption change makes the lookup fail. A miss is logged by name
// before null is returned.
QAction *action(const QWidget &window, const QString &name)
{
    auto *found = window.findChild<QAction *>(name);
    if (!found)
        qWarning("no action %s", qPrintable(name));
    return found;
}

// Schedules the test login first and then starts the window, returning start's result. The tests
// that build a MainWindow by hand go through here, so each starts logged in.
bool startLoggedIn(MainWindow &window)
{
    test::ScheduleLogin();
    return window.start();
}

// Stores both fees as raw text rather than as numbers, so a test can put in shapes a clerk might
// type, such as "１５００", "1,500" or "约1500", and check how the totals read them.
QStringList feeRow(const QString &number, const QString &fee, const QString &misc)
{
    QStringList fields = test::TraineeFields(number, QStringLiteral("学员") + number);
    fields[FeeColumn] = fee;
    fields[MiscFeeColumn] = misc;
    return fields;
}

} // namespace

// Each private slot is one test, and each *_data slot feeds rows to the slot of the same name.
// Most tests build a fresh TestRunDirectory, so every window starts on its own run directory and
// settings.
class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Starting on an empty run directory creates 新数据库.mdb there, opens it, and titles the window
    // with the built-in school name followed by the register's name.
    void emptyRunDirectoryGetsANewRegister()
    {
        test::TestRunDirectory run;
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        QVERIFY(QFile::exists(run.filePath(QStringLiteral("新数据库.mdb"))));
        QCOMPARE(window.appState().databasePath, run.filePath(QStringLiteral("新数据库.mdb")));
        QCOMPARE(window.windowTitle(), QString::fromUtf8(build::DefaultSchoolName) + QStringLiteral(" - 新数据库"));
        // No kept placement: the default size, as far as the screen allows, wholly on the screen.
        const QRect screen = AvailableScreenAreas().value(0);
        // The size is bounded to the screen. For example, the "nothing kept, tiny screen" row in
        // openingGeometry_data gives 800x600 on an 800x600 screen.
        QCOMPARE(window.size(), DefaultWindowSize.boundedTo(screen.size()));
        QVERIFY(screen.contains(window.geometry()));

        QCOMPARE(studentList(window)->model()->rowCount(), 0);
        // The list has 30 columns, 0 to 29. Column 29 is 备注空 (see
        // listShowsEveryTraineeWithFeeSums), which the query field list leaves out.
        QCOMPARE(studentList(window)->model()->columnCount(), 30);
        // On an empty register, part 1 is the operator, and parts 3, 5, 7 and 15 are the count,
        // the training-fee sum, the misc-fee sum and the balance. Only the balance carries the 元
        // unit.
        QCOMPARE(part(window, 1), QStringLiteral("admin"));
        QCOMPARE(part(window, 3), QStringLiteral("0"));
        QCOMPARE(part(window, 5), QStringLiteral("0"));
        QCOMPARE(part(window, 7), QStringLiteral("0"));
        QCOMPARE(part(window, 15), QStringLiteral("0元"));
        // These are the captions for parts 0, 2, …, 16. Part 16 has no caption because it is the
        // exams note, which stays empty with no trainees.
        const QStringList labels{QStringLiteral("操作员"), QStringLiteral("当前人数"), QStringLiteral("培训费合计"),
                                 QStringLiteral("学杂费合计"), QStringLiteral("其他收入"), QStringLiteral("收入合计"),
                                 QStringLiteral("支出合计"), QStringLiteral("余额"), QString()};
        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(part(window, 2 * i), labels[i]);
        // Part 17 must exist even though its text is not checked here. statusBarIsReadable checks
        // it as the default-password warning.
        QVERIFY(window.findChild<QLabel *>(QStringLiteral("状态条1_17")));

        // The window has four pages, and the first, 学员资料, is the one shown after start.
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("高级选择夹1"));
        QCOMPARE(pages->count(), 4);
        QCOMPARE(pages->tabText(0), QStringLiteral("学员资料"));
        QCOMPARE(pages->tabText(3), QStringLiteral("支出详单"));
        QCOMPARE(pages->currentIndex(), 0);
        // The 时钟4 timer must already be running after start, firing every 10 seconds.
        auto *timer = window.findChild<QTimer *>(QStringLiteral("时钟4"));
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 10000);
    }

    // With no file, no 驾校名称 key or an empty value, the caption falls back to the built-in school
    // name. The last row writes the settings file as raw bytes in the legacy encoding its name
    // gives, and the window must show the caption in that row.
    void captionComesFromTheSettingsFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("caption");
        const QString fallback = QString::fromUtf8(build::DefaultSchoolName);
        QTest::newRow("no file") << QByteArray() << fallback;
        QTest::newRow("no key") << QByteArray("[软件设置]\r\n其他=1\r\n") << fallback;
        QTest::newRow("empty value") << QByteArray("[软件设置]\r\n驾校名称=\r\n") << fallback;
        QTest::newRow("school name in GBK")
            << QByteArray("[\xc8\xed\xbc\xfe\xc9\xe8\xd6\xc3]\r\n\xbc\xdd\xd0\xa3\xc3\xfb\xb3\xc6=\xb7\xc9\xd4\xbe\xbc\xdd\xd0\xa3\r\n")
            << QStringLiteral("飞跃驾校");
    }

    void captionComesFromTheSettingsFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, caption);
        test::TestRunDirectory run;
        // An empty ini writes no file at all, which is what the "no file" row needs.
        if (!ini.isEmpty())
            QVERIFY(run.writeFile(QStringLiteral("Dorvik.ini"), ini));
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        // The school, then the open register.
        QCOMPARE(window.windowTitle(), caption + QStringLiteral(" - 新数据库"));
    }

    void listShowsEveryTraineeWithFeeSums()
    {
        test::TestRunDirectory run;
        // The expected sums show how each fee text is read. "1500.8" counts 1500, full-width
        // "１５００" counts 1500, "1,500" counts 1, "约1500" and an empty text count 0, and " -200"
        // counts -200. Misc fees: 200 + 0 + 0 - 200 + 50 + 0 = 50.
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("2019.mdb")),
                                   {feeRow(QStringLiteral("1"), QStringLiteral("1500.8"), QStringLiteral("200")),
                                    feeRow(QStringLiteral("2"), QStringLiteral("１５００"), QString()),
                                    feeRow(QStringLiteral("3"), QStringLiteral("1,500"), QStringLiteral("约1500")),
                                    feeRow(QStringLiteral("4"), QStringLiteral("约1500"), QStringLiteral(" -200")),
                                    feeRow(QStringLiteral("5"), QStringLiteral(" -200"), QStringLiteral("50")),
                                    feeRow(QStringLiteral("6"), QString(), QString())}));
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        // An existing register in the run directory is opened, so no new one is created beside it.
        QVERIFY(!QFile::exists(run.filePath(QStringLiteral("新数据库.mdb"))));

        const QAbstractItemModel *model = studentList(window)->model();
        QCOMPARE(model->rowCount(), 6);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("学员1"));
        // The list shows the full-width text as stored. Only the sums read it as a number.
        QCOMPARE(model->index(1, 10).data().toString(), QStringLiteral("１５００"));
        QCOMPARE(model->index(5, 0).data().toString(), QStringLiteral("6"));
        // Column 29 stays empty on every row.
        for (int row = 0; row < model->rowCount(); ++row)
            QCOMPARE(model->index(row, 29).data().toString(), QString());
        QCOMPARE(model->headerData(4, Qt::Horizontal).toString(), QStringLiteral("身份证号码"));
        QCOMPARE(model->headerData(16, Qt::Horizontal).toString(), QStringLiteral("出证时间"));
        QCOMPARE(model->headerData(29, Qt::Horizontal).toString(), QStringLiteral("备注空"));

        QCOMPARE(part(window, 3), QStringLiteral("6"));
        QCOMPARE(part(window, 5), QStringLiteral("2801")); // 1500 + 1500 + 1 + 0 - 200 + 0
        QCOMPARE(part(window, 7), QStringLiteral("50"));   // 200 + 0 + 0 - 200 + 50 + 0
    }

    void refreshRereadsTheRegisterAndTotals()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path, {feeRow(QStringLiteral("1"), QStringLiteral("3000"), QStringLiteral("500"))}));
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        QCOMPARE(part(window, 3), QStringLiteral("1"));
        // Part 11 already counts both fees after start (3000 + 500), so loading the income list
        // adds the trainees' fees into income.
        QCOMPARE(part(window, 11), QStringLiteral("3500元")); // the income list load counts the fees in

        QVERIFY(test::AddTrainees(path, {feeRow(QStringLiteral("2"), QStringLiteral("8000"), QStringLiteral("500"))}));
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("高级选择夹1"));
        // Leaving the first page shows that the menu's 刷新 also brings the first page back. Compare
        // the covered toolbar button in toolbarIsCoveredAwayFromTheFirstPage.
        pages->setCurrentIndex(2);
        action(window, QStringLiteral("&X.刷新显示"))->trigger();
        QCOMPARE(pages->currentIndex(), 0);
        QCOMPARE(part(window, 3), QStringLiteral("2"));
        // After the reread, the training fees are 3000 + 8000 = 11000. Income is 11000 + 500 + 500
        // = 12000, shown as "1.2万元", so amounts of ten thousand and more are shown in 万 with one
        // decimal. The balance matches because no expenses are stored.
        QCOMPARE(part(window, 5), QStringLiteral("11000"));
        QCOMPARE(part(window, 11), QStringLiteral("1.2万元"));
        QCOMPARE(part(window, 15), QStringLiteral("1.2万元"));
    }

    // The stored text lists column numbers, each ended by a comma. An empty entry between two
    // commas counts as column 0, so "3,,5," hides 0, 3 and 5. In "35," the number 35 lies past
    // columns 0–29, so nothing is hidden.
    void hiddenColumnsAreAppliedAfterEveryFill_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("hidden");
        QTest::newRow("none") << QString() << QList<int>{};
        QTest::newRow("3,7,") << QStringLiteral("3,7,") << QList<int>{3, 7};
        QTest::newRow("two commas hide column 0") << QStringLiteral("3,,5,") << QList<int>{0, 3, 5};
        QTest::newRow("hand-edited without final comma") << QStringLiteral("35,") << QList<int>{};
    }

    void hiddenColumnsAreAppliedAfterEveryFill()
    {
        QFETCH(QString, stored);
        QFETCH(QList<int>, hidden);
        test::TestRunDirectory run;
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("a.mdb")),
                                   {feeRow(QStringLiteral("20190001"), QStringLiteral("1500"), QStringLiteral("一段很长很长很长很长的备注"))}));
        // The setting is written before the window starts, so the very first fill already has to
        // apply it.
        if (!stored.isEmpty())
            QVERIFY(SettingsFile().write(HiddenColumnsSection, HiddenColumnsKey, stored));
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        window.show();
        QHeaderView *header = studentList(window)->horizontalHeader();
        // The first round checks the fill made at start, and the second round checks the fill
        // after one 刷新. A hidden column that reappeared after a refill would fail the second
        // round.
        for (int round = 0; round < 2; ++round) {
            for (int column = 0; column < 30; ++column)
                QCOMPARE(header->sectionSize(column) == 0, hidden.contains(column));
            action(window, QStringLiteral("&X.刷新显示"))->trigger();
        }
        // The two branches differ because columns are fitted to their contents only when nothing
        // is hidden. Column 25 is where feeRow put the long misc text.
        if (stored.isEmpty()) {
            // Fitted: the misc-fee column is wider than its title for this long text.
            QVERIFY(header->sectionSize(25) > header->fontMetrics().horizontalAdvance(QStringLiteral("学杂费")) + 20);
        } else {
            // Visible columns keep their starting widths when something is hidden.
            QCOMPARE(header->sectionSize(1), 60);
            QCOMPARE(header->sectionSize(11), 100);
        }
    }

    void queryFieldsListTheTraineeFields()
    {
        test::TestRunDirectory run;
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        auto *fields = window.findChild<QComboBox *>(QStringLiteral("组合框1"));
        auto *dates = window.findChild<QComboBox *>(QStringLiteral("组合框2"));
        // The field list offers 29 entries, columns 0 to 28, each with its column index as item
        // data, so 备注空 (column 29) cannot be queried.
        QCOMPARE(fields->count(), 29);
        QCOMPARE(fields->itemText(0), QStringLiteral("学员编号"));
        QCOMPARE(fields->itemData(28).toInt(), 28);
        QCOMPARE(fields->itemText(28), QStringLiteral("备注"));
        QCOMPARE(dates->count(), 11);
        // The date list carries the column index of each of the 11 date columns, in column order.
        const QList<int> values{8, 9, 14, 15, 16, 17, 18, 20, 21, 23, 24};
        for (int i = 0; i < values.size(); ++i)
            QCOMPARE(dates->itemData(i).toInt(), values[i]);
        QCOMPARE(dates->itemText(4), QStringLiteral("出证日期"));

        // After show, the fuzzy-query controls are visible and the date controls are hidden.
        // Visibility can only be judged on a shown window.
        window.show();
        QVERIFY(fields->isVisible());
        QVERIFY(window.findChild<QWidget *>(QStringLiteral("按钮1"))->isVisible());
        QVERIFY(!dates->isVisible());
        QVERIFY(!window.findChild<QWidget *>(QStringLiteral("日期框1"))->isVisible());
        QCOMPARE(window.findChild<QWidget *>(QStringLiteral("分组框1"))->width(), 440);
    }

    void menusAndToolbarCarryTheirCaptions()
    {
        test::TestRunDirectory run;
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        QStringList menus;
        for (QAction *menu : window.menuBar()->actions())
            menus.append(menu->text());
        // The seven top menus must appear in this order with these exact captions, mnemonics
        // included.
        QCOMPARE(menus, (QStringList{QStringLiteral("&T.系统设置"), QStringLiteral("&S.数据库操作"), QStringLiteral("&X.学员管理"),
                                     QStringLiteral("&S.收支管理"), QStringLiteral("&N.隐藏栏目"), QStringLiteral("&L.打印"),
                                     QStringLiteral("&G.关于")}));
        // These are spot checks that actions deeper in the menus exist, found by their object
        // names.
        for (const QString &name : {QStringLiteral("&E.登录设置"), QStringLiteral("&H.导出Excel"), QStringLiteral("&4.初始化数据"),
                                    QStringLiteral("&C.查看信息"), QStringLiteral("&Q.取消所有隐藏"), QStringLiteral("&G.打印预览"),
                                    QStringLiteral("&X.升级"), QStringLiteral("按时间精确查询")})
            QVERIFY2(action(window, name), qPrintable(name));

        auto *toolBar = window.findChild<QToolBar *>(QStringLiteral("工具条1"));
        const QList<QAction *> buttons = toolBar->actions();
        QCOMPARE(buttons.size(), 14);
        const QStringList captions{QStringLiteral("登录设置"), QString(), QStringLiteral("数据库操作"), QString(),
                                   QStringLiteral("新增"), QStringLiteral("修改"), QStringLiteral("删除"), QString(),
                                   QStringLiteral("查询筛选"), QString(), QStringLiteral("刷新"), QString(),
                                   QStringLiteral("打印"), QStringLiteral("退出系统")};
        // The separators are exactly the entries with an empty caption, at positions 1, 3, 7, 9
        // and 11.
        for (int i = 0; i < 14; ++i) {
            QCOMPARE(buttons[i]->isSeparator(), captions[i].isEmpty());
            QCOMPARE(buttons[i]->text(), captions[i]);
        }
        QCOMPARE(buttons[0]->toolTip(), QStringLiteral("登录账户的增删修改权限设置等"));
        // Positions 2 and 8 are tool buttons that open a menu. Their menus are identified by
        // title.
        auto dropDown = [&](int index) { return qobject_cast<QToolButton *>(toolBar->widgetForAction(buttons[index]))->menu(); };
        QCOMPARE(dropDown(2)->title(), QStringLiteral("&S.数据库操作"));
        QCOMPARE(dropDown(8)->title(), QStringLiteral("查询筛选菜单"));
    }

    void toolbarIsCoveredAwayFromTheFirstPage()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path));
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        window.show();
        auto *pages = window.findChild<QTabWidget *>(QStringLiteral("高级选择夹1"));
        // The 标签42 label covers the toolbar, and it is hidden while the first page is shown.
        auto *cover = window.findChild<QLabel *>(QStringLiteral("标签42"));
        QVERIFY(!cover->isVisible());

        // The 收入管理 action moves to page 2 and raises the cover.
        action(window, QStringLiteral("&R.收入管理"))->trigger();
        QCOMPARE(pages->currentIndex(), 2);
        QVERIFY(cover->isVisible());

        // The refresh button does nothing while the cover is up: the new row is not listed.
        QVERIFY(test::AddTrainees(path, {feeRow(QStringLiteral("1"), QStringLiteral("100"), QString())}));
        // Position 10 is the 刷新 button in the caption list of menusAndToolbarCarryTheirCaptions.
        window.findChild<QToolBar *>(QStringLiteral("工具条1"))->actions().at(10)->trigger();
        QCOMPARE(pages->currentIndex(), 2);
        QCOMPARE(part(window, 3), QStringLiteral("0"));

        // Back on the first page, the cover goes away and the same button rereads the register, so
        // the added trainee is counted.
        pages->setCurrentIndex(0);
        QVERIFY(!cover->isVisible());
        window.findChild<QToolBar *>(QStringLiteral("工具条1"))->actions().at(10)->trigger();
        QCOMPARE(part(window, 3), QStringLiteral("1"));
    }

    void tinyWindowKeepsWorking()
    {
        test::TestRunDirectory run;
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        window.show();
        // Shrinking to 120x60 and then growing checks that the layout recovers from a size far
        // below its usual minimum. processEvents lets each resize be laid out.
        window.resize(120, 60);
        QCoreApplication::processEvents();
        const QSize big(1200, 800);
        window.resize(big);
        QCoreApplication::processEvents();
        // The list fills its page as the window grows.
        QVERIFY(studentList(window)->width() > big.width() - 40);
        QVERIFY(studentList(window)->height() > big.height() / 2);
    }

    void statusBarIsReadable_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("default size") << QSize(1000, 700);
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("narrower than one line of values") << QSize(640, 480);
    }

    void statusBarIsReadable()
    {
        QFETCH(QSize, size);
        test::TestRunDirectory run;
        // Fees in the hundreds of millions make the longest values the bar shows.
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("2026.mdb")),
                                   {feeRow(QStringLiteral("1"), QStringLiteral("683300500"), QStringLiteral("2500000")),
                                    feeRow(QStringLiteral("2"), QStringLiteral("683300500"), QStringLiteral("2500000"))}));
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        window.show();
        window.resize(size);
        QCoreApplication::processEvents();
        // Events are processed twice before measuring, so layout work posted during the first pass
        // also runs.
        QCoreApplication::processEvents();
        QCOMPARE(part(window, 5), QStringLiteral("1366601000"));
        QVERIFY(part(window, 11).endsWith(QStringLiteral("万元")));
        // Part 17 warns that admin still has the default password.
        const QString warning = QStringLiteral("admin仍为默认密码,请在登录设置中修改");
        QCOMPARE(part(window, 17), warning);

        // Every part, the notes included, shows its whole text inside the bar, none over another.
        QStatusBar *bar = window.statusBar();
        QList<QRect> taken;
        // Parts 0 to 17 are checked in turn. Each must be visible, have its text fit its contents
        // width, lie inside the bar and be unclipped. It must also not overlap any earlier part
        // that has text. Empty parts are not added to taken, so a later part may lie over an empty
        // one.
        for (int index = 0; index < 18; ++index) {
            const auto *label = window.findChild<QLabel *>(QStringLiteral("状态条1_%1").arg(index));
            const QString name = QStringLiteral("part %1 \"%2\"").arg(index).arg(label->text());
            QVERIFY2(label->isVisible(), qPrintable(name));
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(), qPrintable(name));
            const QRect place(label->mapTo(bar, QPoint(0, 0)), label->size());
            QVERIFY2(bar->rect().contains(place), qPrintable(name));
            QVERIFY2(label->visibleRegion().boundingRect() == label->rect(), qPrintable(name));
            for (const QRect &other : std::as_const(taken))
                QVERIFY2(!other.intersects(place), qPrintable(name));
            if (!label->text().isEmpty())
                taken.append(place);
        }
        // The tooltip repeats the warning in full.
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("状态条1_17"))->toolTip(), warning);
        QVERIFY(bar->geometry().bottom() <= window.rect().bottom());
    }

    void placementIsKeptForTheNextStart()
    {
        test::TestRunDirectory run;
        const QRect screen = AvailableScreenAreas().value(0);
        // The rectangle sits 20 and 10 pixels in from the screen's corner. Its size is 760x560,
        // bounded so it still fits on a smaller screen after that offset.
        const QRect left(screen.topLeft() + QPoint(20, 10), QSize(760, 560).boundedTo(screen.size() - QSize(20, 10)));
        {
            MainWindow window;
            QVERIFY(startLoggedIn(window));
            window.show();
            window.setGeometry(left);
            QCoreApplication::processEvents();
            QCOMPARE(window.geometry(), left);
            // The window is closed and then destroyed at the end of the block, before the next one
            // is built.
            window.close();
        }
        MainWindow next;
        // The next window has the kept geometry right after construction, before start, so the
        // placement is restored when the window is built.
        QCOMPARE(next.geometry(), left);
    }

    void openingGeometry_data()
    {
        QTest::addColumn<std::optional<QRect>>("kept");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("opening");
        const QRect small(0, 0, 1024, 738);
        const QRect wide(0, 0, 1600, 970);
        const QRect right(1600, 0, 1024, 768);
        const QMargins none;
        const QMargins frame(4, 20, 4, 4);
        // Nothing is kept, so the 1000x700 default is centred on the 1024x738 screen: x = (1024 -
        // 1000) / 2 = 12 and y = (738 - 700) / 2 = 19.
        QTest::newRow("nothing kept, small screen") << std::optional<QRect>() << QList{small} << none << QRect(12, 19, 1000, 700);
        QTest::newRow("nothing kept, tiny screen") << std::optional<QRect>() << QList{QRect(0, 0, 800, 600)} << none
                                                   << QRect(0, 0, 800, 600);
        QTest::newRow("kept on the screen") << std::optional(QRect(100, 50, 900, 600)) << QList{wide} << none
                                            << QRect(100, 50, 900, 600);
        QTest::newRow("kept on the second screen") << std::optional(QRect(1700, 30, 800, 600)) << QList{wide, right} << none
                                                  << QRect(1700, 30, 800, 600);
        // The kept spot lay on the missing screen, so the kept 800x600 size is centred on the
        // remaining one: x = (1600 - 800) / 2 = 400 and y = (970 - 600) / 2 = 185.
        QTest::newRow("second screen gone") << std::optional(QRect(1700, 30, 800, 600)) << QList{wide} << none
                                            << QRect(400, 185, 800, 600);
        // A negative y puts the caption above the screen. The kept size is kept and centred, as
        // when the screen is gone.
        QTest::newRow("caption above the screen") << std::optional(QRect(100, -200, 800, 600)) << QList{wide} << none
                                                  << QRect(400, 185, 800, 600);
        // A kept rectangle larger than the screen is cut down to the screen itself.
        QTest::newRow("kept larger than the screen") << std::optional(QRect(0, 0, 1500, 900)) << QList{small} << none
                                                     << QRect(0, 0, 1024, 738);
        // The kept right edge at 900 + 800 = 1700 passes the 1600-wide screen, so x moves back to
        // 800 and the size is kept.
        QTest::newRow("kept partly past the right") << std::optional(QRect(900, 50, 800, 600)) << QList{wide} << none
                                                    << QRect(800, 50, 800, 600);
        // An empty kept rectangle is handled like nothing kept: the default is centred at (1600 -
        // 1000) / 2 = 300 and (970 - 700) / 2 = 135.
        QTest::newRow("empty geometry kept") << std::optional(QRect()) << QList{wide} << none << QRect(300, 135, 1000, 700);
        // The frame lies on the screen too: the caption is not pushed above its top.
        QTest::newRow("framed, nothing kept, small screen") << std::optional<QRect>() << QList{small} << frame
                                                            << QRect(12, 20, 1000, 700);
        QTest::newRow("framed, kept at the top") << std::optional(QRect(100, 0, 800, 600)) << QList{wide} << frame
                                                 << QRect(100, 20, 800, 600);
        // The client area shrinks by the frame, to 1024 - 8 = 1016 by 738 - 24 = 714, at the
        // frame's left and top widths (4, 20).
        QTest::newRow("framed, kept larger than the screen") << std::optional(QRect(0, 0, 1500, 900)) << QList{small} << frame
                                                             << QRect(4, 20, 1016, 714);
    }

    void openingGeometry()
    {
        QFETCH(std::optional<QRect>, kept);
        QFETCH(QList<QRect>, screens);
        QFETCH(QMargins, frame);
        QFETCH(QRect, opening);
        QCOMPARE(OpeningGeometry(kept, screens, frame), opening);
    }

    void offScreenPlacementIsNotRestored()
    {
        test::TestRunDirectory run;
        // The saved place lies far outside any screen. The window is not started, so only
        // construction has placed it.
        SaveWindowPlacement({QRect(-5000, 9000, 760, 560), false});
        MainWindow window;
        const QRect screen = AvailableScreenAreas().value(0);
        QVERIFY(screen.contains(window.geometry()));
        // The saved size survives, bounded to the screen, even though the position is discarded.
        QCOMPARE(window.size(), QSize(760, 560).boundedTo(screen.size()));
    }

    // Nothing is shown yet when the window is placed, so its frame is not known then; once shown
    // the frame lies on the screen too.
    void shownWindowHasItsFrameOnTheScreen_data()
    {
        QTest::addColumn<QRect>("kept");
        const QRect screen = AvailableScreenAreas().value(0);
        QTest::newRow("nothing kept") << QRect();
        QTest::newRow("kept larger than the screen") << QRect(screen.topLeft(), screen.size() + QSize(200, 200));
        QTest::newRow("kept the screen's size") << screen;
    }
    void shownWindowHasItsFrameOnTheScreen()
    {
        QFETCH(QRect, kept);
        test::TestRunDirectory run;
        // The "nothing kept" row has an invalid QRect, so no placement is saved for it.
        if (kept.isValid())
            SaveWindowPlacement({kept, false});
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        const QRect framed = window.frameGeometry();
        QVERIFY2(screen.contains(framed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(framed.x()).arg(framed.y()).arg(framed.width()).arg(framed.height())));
        // A frame geometry equal to the client geometry would mean the frame was still unknown
        // when checked.
        QVERIFY(window.frameGeometry() != window.geometry()); // the frame was known
    }

    void helpShowsItsIndexPageOverTheWindow()
    {
        test::TestRunDirectory run;
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        action(window, QStringLiteral("&H.帮助"))->trigger();
        auto *browser = window.findChild<QTextBrowser *>(QStringLiteral("帮助内容"));
        QVERIFY(browser);
        QVERIFY2(browser->toPlainText().contains(QStringLiteral("驾校学员管理 帮助")), qPrintable(browser->toPlainText()));
        QVERIFY(browser->isVisible());
        // test::PlacementFault returns an empty text when the help window is placed correctly, and
        // otherwise a description that is printed on failure.
        QVERIFY(QTest::qWaitForWindowExposed(browser->window()));
        const QString fault = test::PlacementFault(browser->window());
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The help's page on the data files is what a clerk follows to keep a copy: it names every
    // file the program keeps in the run directory, the register's ledger among them.
    void helpNamesEveryFileTheRegisterKeeps()
    {
        test::TestRunDirectory run;
        MainWindow window;
        QVERIFY(startLoggedIn(window));
        QFile page(QStringLiteral(":/help/files.html"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString help = QString::fromUtf8(page.readAll());
        const QString registerName = QStringLiteral("新数据库");
        // At least five files are expected in the run directory after start. That catches a
        // listing that came back nearly empty.
        const QStringList kept = QDir(run.path()).entryList(QDir::Files);
        QVERIFY2(kept.size() >= 5, qPrintable(kept.join(u' ')));
        for (QString file : kept) {
            // A register's files are named after it: the help shows them under a general name.
            file.remove(registerName);
            QVERIFY2(help.contains(file), qPrintable(file));
        }
    }

    void newListShowsItsFirstRowAtTheTop_data()
    {
        QTest::addColumn<bool>("query");
        QTest::newRow("查询") << true;
        QTest::newRow("刷新") << false;
    }

    // The clerk scrolled far down; the list that a query or 刷新 brings starts at its first row.
    void newListShowsItsFirstRowAtTheTop()
    {
        QFETCH(bool, query);
        // The session supplies the run directory, the window, and helpers for actions, children
        // and status parts.
        test::MainWindowSession s;
        QList<QStringList> trainees;
        // 300 trainees let the list scroll well past row 200.
        for (int t = 1; t <= 300; ++t)
            trainees.append(test::TraineeFields(QString::number(t), QStringLiteral("学员%1").arg(t)));
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("a.mdb")), trainees));
        QVERIFY(s.start());
        RecordListView *list = studentList(s.window);
        list->scrollToBottom();
        QVERIFY(list->rowAt(0) > 200);
        if (query) {
            QVERIFY(s.trigger(QStringLiteral("按条件模糊查询")));
            auto *fields = s.child<QComboBox>(QStringLiteral("组合框1"));
            fields->setCurrentIndex(fields->findText(QStringLiteral("姓名")));
            s.child<QLineEdit>(QStringLiteral("编辑框1"))->setText(QStringLiteral("学员1"));
            s.child<QPushButton>(QStringLiteral("按钮1"))->click();
            // The query must narrow the list, so a 刷新 in disguise would fail here.
            QVERIFY(list->model()->rowCount() < 300);
        } else {
            QVERIFY(s.trigger(QStringLiteral("&X.刷新显示")));
        }
        // Both the scroll bar and the top visible row must be back at 0.
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(list->rowAt(0), 0);
    }

    // The exams note counts the register as it is now: after 刷新, an add on the form, a delete
    // and a switch to another register.
    void examsNoteFollowsTheRegister()
    {
        test::MainWindowSession s;
        // The exam column is looked up by its name rather than by a fixed index.
        const int exam = TraineeColumnIndex(QStringLiteral("科目1预约时间"));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const auto examToday = [&](const QString &number) {
            QStringList fields = test::TraineeFields(number, QStringLiteral("学员") + number);
            fields[exam] = today;
            return fields;
        };
        // The note counts trainees whose exam is today or tomorrow. A trainee set to today counts
        // once.
        const auto note = [](int count) { return QStringLiteral("今明两天有 %1 名学员考试").arg(count); };
        const QString path = s.run.filePath(QStringLiteral("a.mdb"));
        QVERIFY(test::MakeRegister(path, {examToday(QStringLiteral("1"))}));
        QVERIFY(test::MakeRegister(s.run.filePath(QStringLiteral("b.mdb"))));
        QVERIFY(s.start());
        // QTRY_COMPARE lets the note arrive later than the action that changes the register.
        QTRY_COMPARE(s.part(16), note(1));

        QVERIFY(test::AddTrainees(path, {examToday(QStringLiteral("2"))}));
        QVERIFY(s.trigger(QStringLiteral("&X.刷新显示")));
        QTRY_COMPARE(s.part(16), note(2));

        QVERIFY(s.trigger(QStringLiteral("&Z.新增信息")));
        StudentFormPage *form = s.window.formPage();
        form->setText(0, QStringLiteral("3"));
        form->setText(1, QStringLiteral("学员3"));
        form->setText(exam, today);
        // Adding through the form must update the note too, not only a full reread.
        form->findChild<QPushButton *>(QStringLiteral("按钮新增"))->click();
        QTRY_COMPARE(s.part(16), note(3));

        studentList(s.window)->selectRow(0);
        // The answer is queued before the delete, so the confirmation it asks for is answered Ok.
        s.script.answer(MessageBox::Answer::Ok);
        QVERIFY(s.trigger(QStringLiteral("&D.删除信息")));
        // Two stored numbers remain, which shows the delete reached the file before the note is
        // checked.
        QCOMPARE(test::StoredColumn(path, QStringLiteral("学员编号")).size(), 2);
        QTRY_COMPARE(s.part(16), note(2));

        // b.mdb was made empty, so after the switch the count is 0 and the note is empty.
        QVERIFY(s.switchRegister(QStringLiteral("b.mdb")));
        QTRY_COMPARE(s.part(3), QStringLiteral("0"));
        QTRY_COMPARE(s.part(16), QString());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_main_window.moc"
