// The print-setup window and the formula window, driven through the real windows with the
// message-box and dialog scripts.
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "reports/BuildReport.h"
#include "reports/ColourButton.h"
#include "reports/FormulaWindow.h"
#include "reports/PrintChoices.h"
#include "reports/PrintSettings.h"
#include "reports/PrintSetupWindow.h"
#include "reports/ReportPreview.h"
#include "support/TestRunDirectory.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace vanteo;
using Icon = MessageBox::Icon;

namespace {

// The third column's title, also the name the formulas reference as [交费金额].
const QString Fee = QStringLiteral("交费金额");

// Looks a control up by its object name; a missing one ends the whole run with qFatal, so a
// renamed control fails loudly instead of being dereferenced as null.
template <typename T>
T *child(const QWidget *window, const char *name)
{
    auto *found = window->findChild<T *>(QString::fromUtf8(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

QCheckBox *box(const QWidget *window, const char *name) { return child<QCheckBox>(window, name); }
QRadioButton *radio(const QWidget *window, const char *name) { return child<QRadioButton>(window, name); }
QLineEdit *edit(const QWidget *window, const char *name) { return child<QLineEdit>(window, name); }
QListWidget *list(const QWidget *window, const char *name) { return child<QListWidget>(window, name); }
ColourButton *picker(const QWidget *window, const char *name) { return child<ColourButton>(window, name); }
// click() emits clicked synchronously, so whatever the button does, including a modal window's
// nested loop, has run by the time press returns.
void press(const QWidget *window, const char *name) { child<QPushButton>(window, name)->click(); }

// Item texts in row order, so the comparisons also check the order of the lists.
QStringList texts(const QListWidget *list)
{
    QStringList result;
    for (int row = 0; row < list->count(); ++row)
        result.append(list->item(row)->text());
    return result;
}

// Matches the column title exactly in 显示列表框 and expects exactly one item with that text.
void setChecked(const QWidget *window, const QString &column, bool on)
{
    const auto found = list(window, "显示列表框")->findItems(column, Qt::MatchExactly);
    QCOMPARE(found.size(), 1);
    found.first()->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

// Header, odd and even pickers, enabled only while 自定义行 is checked; index k pairs with the same
// index in ColumnPickers.
const char *const RowPickers[] = {"标题颜色", "奇行色", "偶行色"};
// Header, odd and even pickers, enabled only while 自定义列 is checked.
const char *const ColumnPickers[] = {"标题颜色1", "奇列色", "偶列色"};

// The list being printed: three columns, two rows, a 9 pt font.
struct Target
{
    // Two rows of three cells; the 9 pt font is what an empty 字体大小 falls back to, giving the 29
    // seen in requests.
    Target()
    {
        std::vector<ListRow> rows;
        for (const auto &cells : {QStringList{"1", "张三", "300"}, QStringList{"2", "李四", "450"}}) {
            ListRow row;
            for (const QString &cell : cells)
                row.append(cell);
            rows.push_back(std::move(row));
        }
        model.setRows(std::move(rows));
        QFont font = view.font();
        font.setPointSizeF(9);
        view.setFont(font);
    }

    // The model is declared before the view, so it is built first and the view gets a live model;
    // on destruction the view goes first.
    RecordListModel model{{QStringLiteral("学号"), QStringLiteral("姓名"), Fee}};
    RecordListView view{&model};
};

// Opens the setup window as the print commands do and returns it.
PrintSetupWindow *openSetup(RecordListView *target)
{
    // The second argument is passed as nullptr; the window is then found among the top-level
    // widgets rather than returned by the call.
    OpenPrintSetup(target, nullptr);
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        // The visibility check skips setup windows closed earlier in the test that still exist, so
        // the newly opened one is returned.
        if (auto *window = qobject_cast<PrintSetupWindow *>(widget); window && window->isVisible())
            return window;
    }
    qFatal("the setup window did not open");
}

// The preview is recognised only by its title; nullptr means no preview is showing.
QWidget *previewWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle() == ReportPreviewTitle)
            return widget;
    }
    return nullptr;
}

// Presses 添加 and, in the modal formula window it opens, runs fill (which sees the window);
// a window still open afterwards is cancelled so the test never hangs.
void withFormulaWindow(PrintSetupWindow *window, const std::function<void(FormulaWindow *)> &fill)
{
    // The zero-delay timer is queued before the press; because the formula window runs modally,
    // the timer fires inside that window's loop and the lambda can act on it.
    bool reached = false;
    QTimer::singleShot(0, window, [&] {
        // If no modal window is active, the lambda leaves reached false and the check after the
        // press fails.
        auto *dialog = qobject_cast<FormulaWindow *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        reached = true;
        fill(dialog);
        // fill may leave the window open, for example after a refused formula; rejecting it ends
        // the modal loop so press returns.
        if (dialog->isVisible())
            dialog->reject();
    });
    press(window, "添加");
    QVERIFY2(reached, "the formula window did not open modally");
}

// A refused formula leaves the window open with a message box recorded; withFormulaWindow then
// rejects it, so nothing is added.
void addFormula(PrintSetupWindow *window, const QString &name, const QString &formula)
{
    withFormulaWindow(window, [&](FormulaWindow *dialog) {
        edit(dialog, "新列名编辑框")->setText(name);
        edit(dialog, "公式编辑框")->setText(formula);
        press(dialog, "确定");
    });
}

QString storeFile()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("software/打印设置.ini"));
}

} // namespace

class TestPrintSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function; collects the setup and preview windows first, because
    // deleting one may already have deleted another.
    void cleanup()
    {
        // Deleting one window may delete others it owns: hold them by guarded pointers.
        QList<QPointer<QWidget>> windows;
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<PrintSetupWindow *>(widget) || widget->windowTitle() == ReportPreviewTitle)
                windows.append(widget);
        }
        // A guarded pointer whose window was deleted by an earlier delete is null here, and
        // deleting null does nothing.
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
    }

    // ---- the setup window ----

    void firstOpeningShowsTheInitialState()
    {
        // The store file must be absent at the start, as the check after 取消 below relies on.
        test::TestRunDirectory run;
        // Records each message box instead of showing it; shown() lists them in order.
        MessageBox::Script script;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        // PrintTarget reports the view the window was opened for.
        QCOMPARE(PrintTarget(), &target.view);
        QCOMPARE(window->windowTitle(), QStringLiteral("打印预览设置"));
        // The window is not modal, so openSetup returns while it stays open.
        QVERIFY(!window->isModal());

        QCOMPARE(texts(list(window, "显示列表框")), (QStringList{"学号", "姓名", Fee}));
        // Every column starts unchecked; nothing is printed until one is chosen.
        QCOMPARE(list(window, "显示列表框")->item(2)->checkState(), Qt::Unchecked);
        QCOMPARE(edit(window, "日期")->text(), PrintDateLine(QDate::currentDate()));
        QCOMPARE(edit(window, "标题")->text(), QString());
        QCOMPARE(window->focusWidget(), edit(window, "标题"));
        QCOMPARE(child<QPlainTextEdit>(window, "备注")->toPlainText(), QString());
        // Both combo boxes start with no entry selected.
        for (const char *combo : {"纸张", "页号位置"})
            QCOMPARE(child<QComboBox>(window, combo)->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(window, "纸张")->itemText(8), QStringLiteral("三十二开(97x151毫米)"));
        QCOMPARE(child<QComboBox>(window, "页号位置")->itemText(6), QStringLiteral("下右"));
        QVERIFY(!radio(window, "纸张方向0")->isChecked() && !radio(window, "纸张方向1")->isChecked());
        QVERIFY(radio(window, "线型1")->isChecked());
        QVERIFY(!radio(window, "类别2")->isChecked());
        QCOMPARE(edit(window, "行数")->text(), QString());
        // The field shows 30 for the 9 pt list font, while leaving it empty makes the request fall
        // back to 29.
        QCOMPARE(edit(window, "字体大小")->text(), QStringLiteral("30"));
        QVERIFY(!box(window, "序号")->isChecked());
        QVERIFY(box(window, "保存配置")->isChecked());
        QVERIFY(radio(window, "不打合计")->isChecked());
        QCOMPARE(list(window, "统计列表框")->count(), 0);
        // The statistic list is disabled while 不打合计 is chosen.
        QVERIFY(!list(window, "统计列表框")->isEnabled());
        QCOMPARE(list(window, "新列列表框")->count(), 0);
        for (const char *name : {"默认色", "自配色", "自定义行", "自定义列"})
            QVERIFY2(!box(window, name)->isChecked(), name);
        // All six row and column pickers start white and disabled.
        for (const char *const *names : {RowPickers, ColumnPickers}) {
            for (int k = 0; k < 3; ++k) {
                QCOMPARE(picker(window, names[k])->colour(), WhiteColour);
                QVERIFY2(!picker(window, names[k])->isEnabled(), names[k]);
            }
        }

        // 取消 closes without storing anything.
        QPointer<PrintSetupWindow> guard(window);
        press(window, "取消");
        // QTRY_VERIFY processes events while it polls, so a deferred deletion of the window is
        // also waited for.
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!QFile::exists(storeFile()));
        QVERIFY(script.shown().isEmpty());
    }

    void previewStoresWhatComesBack()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        // Queues answers for the colour and font dialogs; each answer must be queued before the
        // click that opens its dialog.
        Dialogs::Script dialogs;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        edit(window, "标题")->setText(QStringLiteral("学员名单"));
        child<QPlainTextEdit>(window, "备注")->setPlainText(QStringLiteral("备注文字"));
        child<QComboBox>(window, "纸张")->setCurrentIndex(2);
        child<QComboBox>(window, "页号位置")->setCurrentIndex(5);
        radio(window, "纸张方向0")->click();
        edit(window, "字体大小")->clear();
        edit(window, "行数")->setText(QStringLiteral("20"));
        box(window, "序号")->click();
        box(window, "自定义列")->click();
        // QColor(1, 2, 3) is kept as 0x030201, with red in the low byte, as the reopened window
        // shows.
        dialogs.answerColor(QColor(1, 2, 3));
        picker(window, "奇列色")->click();
        // Pure blue is kept as 0xFF0000 in the same byte order.
        dialogs.answerColor(QColor(0, 0, 0xFF));
        picker(window, "标题字色")->click();
        // Not stored: column choice, line style, totals, computed columns.
        setChecked(window, Fee, true);
        radio(window, "线型3")->click();
        addFormula(window, QStringLiteral("两倍"), QStringLiteral("[交费金额]*2"));
        radio(window, "打统计")->click();
        list(window, "统计列表框")->item(0)->setCheckState(Qt::Checked);

        QPointer<PrintSetupWindow> guard(window);
        // With 保存配置 checked, the preview stores the settings, closes the setup window and opens
        // the preview.
        press(window, "打印预览");
        QVERIFY(script.shown().isEmpty());
        QTRY_VERIFY(guard.isNull());
        QWidget *preview = previewWindow();
        QVERIFY(preview);
        QVERIFY(preview->isWindow());
        delete preview;

        // Reopened, the window shows the stored values, while the column choice, line style,
        // totals and computed columns are back in their initial state.
        window = openSetup(&target.view);
        QCOMPARE(edit(window, "标题")->text(), QStringLiteral("学员名单"));
        QCOMPARE(child<QPlainTextEdit>(window, "备注")->toPlainText(), QStringLiteral("备注文字"));
        QCOMPARE(child<QComboBox>(window, "纸张")->currentIndex(), 2);
        QCOMPARE(child<QComboBox>(window, "页号位置")->currentIndex(), 5);
        QVERIFY(radio(window, "纸张方向0")->isChecked());
        QCOMPARE(edit(window, "字体大小")->text(), QString());
        QCOMPARE(edit(window, "行数")->text(), QStringLiteral("20"));
        QVERIFY(box(window, "序号")->isChecked());
        QVERIFY(box(window, "自定义列")->isChecked());
        QVERIFY(!box(window, "自定义行")->isChecked());
        QCOMPARE(picker(window, "奇列色")->colour(), 0x030201);
        // A picker that was never used keeps white even though its group is enabled.
        QCOMPARE(picker(window, "偶列色")->colour(), WhiteColour);
        QCOMPARE(picker(window, "标题字色")->colour(), 0xFF0000);
        QVERIFY(picker(window, "奇列色")->isEnabled());
        // Only the column pickers are enabled, because 自定义列 was the stored choice.
        QVERIFY(!picker(window, "奇行色")->isEnabled());
        QCOMPARE(list(window, "显示列表框")->item(2)->checkState(), Qt::Unchecked);
        QVERIFY(radio(window, "线型1")->isChecked());
        QVERIFY(radio(window, "不打合计")->isChecked());
        QCOMPARE(list(window, "统计列表框")->count(), 0);
        QCOMPARE(list(window, "新列列表框")->count(), 0);
        QVERIFY(window->customColumns().isEmpty());
    }

    void notKeptOpensInTheInitialState()
    {
        test::TestRunDirectory run;
        PrintSettings old;
        old.title = QStringLiteral("旧标题");
        old.fontSize = QStringLiteral("45");
        // Stored settings that are kept, so the first opening below shows them.
        SavePrintSettings(old, true);
        MessageBox::Script script;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        QCOMPARE(edit(window, "标题")->text(), old.title);

        // Stopped by a missing column choice: the settings are stored all the same.
        box(window, "保存配置")->click();
        // No column is checked, so the preview is refused with one message box and the window
        // stays open.
        press(window, "打印预览");
        QCOMPARE(script.shown().size(), 1);
        QVERIFY(window->isVisible());
        // close rather than delete: openSetup skips the hidden window.
        window->close();

        window = openSetup(&target.view);
        // Saving with 保存配置 unchecked clears the ID mark, so nothing loads and the window opens
        // with the initial title, font size and 保存配置 checked.
        QCOMPARE(edit(window, "标题")->text(), QString());
        QCOMPARE(edit(window, "字体大小")->text(), QStringLiteral("30"));
        QVERIFY(box(window, "保存配置")->isChecked());
    }

    void storedColourChoice_data()
    {
        QTest::addColumn<QList<bool>>("stored"); // 默认色, 自配色, 自定义行, 自定义列
        QTest::addColumn<QList<bool>>("checked");
        QTest::newRow("no colours") << QList<bool>{true, false, false, false} << QList<bool>{true, false, false, false};
        QTest::newRow("palette") << QList<bool>{false, true, false, false} << QList<bool>{false, true, false, false};
        QTest::newRow("columns") << QList<bool>{false, false, false, true} << QList<bool>{false, false, false, true};
        // On reopening, rows win over columns and over no colours, whereas ColourSchemeOf lets no
        // colours win over rows.
        QTest::newRow("rows and columns: rows") << QList<bool>{false, false, true, true} << QList<bool>{false, false, true, false};
        QTest::newRow("no colours and rows: rows") << QList<bool>{true, false, true, false} << QList<bool>{false, false, true, false};
    }

    void storedColourChoice()
    {
        QFETCH(QList<bool>, stored);
        QFETCH(QList<bool>, checked);
        test::TestRunDirectory run;
        PrintSettings settings;
        settings.noColours = stored[0];
        settings.palette = stored[1];
        settings.byRows = stored[2];
        settings.byColumns = stored[3];
        SavePrintSettings(settings, true);
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        const char *const names[] = {"默认色", "自配色", "自定义行", "自定义列"};
        for (int k = 0; k < 4; ++k)
            QVERIFY2(box(window, names[k])->isChecked() == checked[k], names[k]);
        for (int k = 0; k < 3; ++k) {
            // Each picker's state follows whether its own group's box came back checked.
            QCOMPARE(picker(window, RowPickers[k])->isEnabled(), checked[2]);
            QCOMPARE(picker(window, ColumnPickers[k])->isEnabled(), checked[3]);
        }
    }

    void storedIndexOutsideTheListSelectsNothing()
    {
        test::TestRunDirectory run;
        PrintSettings settings;
        // 99 is past the end of the paper list, while 0 is a valid first index.
        settings.paper = 99;
        settings.pageNumberPosition = 0;
        SavePrintSettings(settings, true);
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        // An out-of-range index selects nothing instead of being clamped.
        QCOMPARE(child<QComboBox>(window, "纸张")->currentIndex(), -1);
        // A stored 0 selects the first position, unlike the very first opening, which selects
        // nothing.
        QCOMPARE(child<QComboBox>(window, "页号位置")->currentIndex(), 0);
    }

    void statisticListFollowsPrintedColumns()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        QListWidget *statistics = list(window, "统计列表框");
        setChecked(window, Fee, true);
        setChecked(window, QStringLiteral("学号"), true);
        // Checking a column appends it to the statistic list, so the order follows the checks, not
        // the column list.
        QCOMPARE(texts(statistics), (QStringList{Fee, "学号"}));
        setChecked(window, Fee, false);
        QCOMPARE(texts(statistics), QStringList{"学号"});
        setChecked(window, Fee, true);
        // Checking an already checked column again adds no duplicate; Fee simply sits at the end
        // after its uncheck and recheck.
        setChecked(window, Fee, true);
        QCOMPARE(texts(statistics), (QStringList{"学号", Fee}));
        // Newly listed entries start unchecked.
        QCOMPARE(statistics->item(1)->checkState(), Qt::Unchecked);

        // A computed column may carry a printed column's title; checking that column then finds
        // its text already listed.
        addFormula(window, QStringLiteral("两倍"), QStringLiteral("[交费金额]*2"));
        addFormula(window, QStringLiteral("姓名"), QStringLiteral("1"));
        QCOMPARE(texts(statistics), (QStringList{"学号", Fee, "两倍", "姓名"}));
        setChecked(window, QStringLiteral("姓名"), true);
        // Checking the printed 姓名 column finds the computed column's 姓名 already listed, so nothing
        // is appended.
        QCOMPARE(texts(statistics), (QStringList{"学号", Fee, "两倍", "姓名"}));
        // 打印统计 rebuilds it: printed columns in list order, then the computed ones.
        radio(window, "打统计")->click();
        QVERIFY(statistics->isEnabled());
        // The rebuild lists both 姓名 entries: the printed one in column order, then the computed
        // one.
        QCOMPARE(texts(statistics), (QStringList{"学号", "姓名", Fee, "两倍", "姓名"}));
        radio(window, "打合计")->click();
        QVERIFY(!statistics->isEnabled());
        radio(window, "打统计")->click();
        QVERIFY(statistics->isEnabled());
        radio(window, "不打合计")->click();
        QVERIFY(!statistics->isEnabled());
    }

    void colourBoxesAreOneChoice()
    {
        test::TestRunDirectory run;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        // After each click: which boxes are checked, and whether the row and column pickers work.
        const struct
        {
            const char *click;
            const char *checked; // "" for none
            bool rows;
            bool columns;
        } steps[] = {
            {"自定义行", "自定义行", true, false}, {"自定义列", "自定义列", false, true},
            {"自配色", "自配色", false, false},   {"自定义行", "自定义行", true, false},
            {"默认色", "默认色", false, false},   {"默认色", "", false, false},
            {"自定义列", "自定义列", false, true}, {"自定义列", "", false, false},
        };
        for (const auto &step : steps) {
            box(window, step.click)->click();
            for (const char *name : {"默认色", "自配色", "自定义行", "自定义列"})
                QVERIFY2(box(window, name)->isChecked() == (qstrcmp(name, step.checked) == 0), step.click);
            for (int k = 0; k < 3; ++k) {
                QVERIFY2(picker(window, RowPickers[k])->isEnabled() == step.rows, step.click);
                QVERIFY2(picker(window, ColumnPickers[k])->isEnabled() == step.columns, step.click);
            }
        }
    }

    void colourPickerAsksForAColour()
    {
        test::TestRunDirectory run;
        Dialogs::Script dialogs;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        // 自定义行 enables the row pickers, so the header picker can be clicked.
        box(window, "自定义行")->click();
        ColourButton *header = picker(window, "标题颜色");
        dialogs.answerColor(QColor(0x12, 0x34, 0x56));
        header->click();
        // QColor(0x12, 0x34, 0x56) is kept as 0x563412, with red in the low byte.
        QCOMPARE(header->colour(), 0x563412);
        // The dialog is offered the picker's current white colour.
        QCOMPARE(dialogs.prompts().last().initial, QStringLiteral("#ffffff"));
        // A cancelled dialog leaves the colour unchanged; pending() 0 shows that the cancel answer
        // was used.
        dialogs.cancel();
        header->click();
        QCOMPARE(header->colour(), 0x563412);
        QCOMPARE(dialogs.pending(), 0);
    }

    void requestCarriesTheChoices()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        Dialogs::Script dialogs;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        setChecked(window, Fee, true);
        setChecked(window, QStringLiteral("学号"), true);
        edit(window, "字体大小")->clear();
        // 12.7 rows is cut to 12, and the cleared font size falls back to 29 from the 9 pt list
        // font.
        edit(window, "行数")->setText(QStringLiteral("12.7"));
        edit(window, "标题")->setText(QStringLiteral("名单"));
        radio(window, "类别2")->click();
        box(window, "序号")->click();
        box(window, "自配色")->click();
        QFont font(QStringLiteral("黑体"), 20);
        font.setBold(true);
        dialogs.answerFont(font);
        press(window, "字体");
        QFont offered;
        QVERIFY(offered.fromString(dialogs.prompts().last().initial));
        // The font dialog is offered 宋体 until a title font is chosen.
        QCOMPARE(offered.family(), QStringLiteral("宋体"));
        // The title colour starts black, unlike the six pickers, which start white.
        QCOMPARE(picker(window, "标题字色")->colour(), 0); // black until chosen
        // Kept as 0x2010C8 and passed in the request as the decimal text of that integer.
        dialogs.answerColor(QColor(0xC8, 0x10, 0x20));
        picker(window, "标题字色")->click();
        addFormula(window, QStringLiteral("两倍"), QStringLiteral("[交费金额]*2"));
        radio(window, "打统计")->click();
        // 打统计 rebuilt the list as 学号, 交费金额, 两倍, so item 2 is 两倍 and item 0 is 学号.
        list(window, "统计列表框")->item(2)->setCheckState(Qt::Checked); // 两倍
        list(window, "统计列表框")->item(0)->setCheckState(Qt::Checked); // 学号

        auto request = window->request();
        QVERIFY(request);
        // Fee was checked before 学号, yet the columns come back as indexes in list order: 0 then 2.
        QCOMPARE(request->columns, (QList<int>{0, 2}));
        QCOMPARE(request->bodyFontSize, 29);
        QCOMPARE(request->rowsPerPage, 12);
        QCOMPARE(request->orientation, 1);
        QCOMPARE(request->paper, -1);
        QCOMPARE(request->pageNumberPosition, -1);
        QCOMPARE(request->lineStyle, 2);
        QVERIFY(request->sequenceColumn);
        QCOMPARE(request->title, QStringLiteral("名单"));
        QCOMPARE(request->dateLine, PrintDateLine(QDate::currentDate()));
        // The totals start with TotalsStatistics and then list the checked entries in list order,
        // not in the order they were checked.
        QCOMPARE(request->totals, (QStringList{TotalsStatistics, "学号", "两倍"}));
        QCOMPARE(request->colours.mode, 1);
        QCOMPARE(request->colours.c1, PaletteHeaderColour);
        QCOMPARE(request->colours.c2, PaletteRowColour);
        QCOMPARE(request->titleFont.name, QStringLiteral("黑体"));
        QCOMPARE(request->titleFont.bold, QStringLiteral("1"));
        // 66 is 3.3 times the 20 pt size chosen.
        QCOMPARE(request->titleFont.size, QStringLiteral("66"));
        QCOMPARE(request->titleFont.colour, QString::number(0x2010C8));
        QCOMPARE(request->customColumns.size(), 1);
        QCOMPARE(request->customColumns[0].formula, QStringLiteral("[交费金额]*2"));

        radio(window, "纸张方向0")->click();
        box(window, "自定义列")->click();
        picker(window, "偶列色")->setColour(0x00FF00);
        // 打合计 replaces the statistics with TotalsCount alone.
        radio(window, "打合计")->click();
        request = window->request();
        QCOMPARE(request->orientation, 0);
        QCOMPARE(request->totals, QStringList{TotalsCount});
        // Mode 3 with the column colours: the untouched header picker gives white and the
        // even-column picker gives the colour set on it.
        QCOMPARE(request->colours.mode, 3);
        QCOMPARE(request->colours.c1, WhiteColour);
        QCOMPARE(request->colours.c3, 0x00FF00);
        QVERIFY(script.shown().isEmpty());

        // The request builds a report over the target's rows, its title in the chosen colour.
        const auto grid = BuildReport(*request, SourceOf(target.view));
        QVERIFY(grid);
        QCOMPARE(grid->cell(1, 2).textColour, 0x2010C8); // the title, after the left bar
    }

    void previewStopsWithoutColumnChoices()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        // The first press has no printed column; the second has a column but no statistic entry
        // checked, so each press shows its own error.
        press(window, "打印预览");
        setChecked(window, Fee, true);
        radio(window, "打统计")->click();
        press(window, "打印预览");
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown()[0].text, QStringLiteral("没有选择要进行打印的列！"));
        QCOMPARE(script.shown()[1].text, QStringLiteral("没有选择要进行统计的列！"));
        for (const auto &shown : script.shown()) {
            QCOMPARE(shown.title, QStringLiteral("错误"));
            QCOMPARE(shown.icon, Icon::Error);
        }
        // Both refusals leave the setup window open and open no preview.
        QVERIFY(window->isVisible());
        QVERIFY(!previewWindow());
    }

    // Sizes from 1 to 72 are accepted, and so is an empty field, which uses the list's size.
    void previewRefusesAFontSizeOutOfRange_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<bool>("refused");
        QTest::newRow("0") << QStringLiteral("0") << true;
        QTest::newRow("not a number") << QStringLiteral("大") << true;
        QTest::newRow("73") << QStringLiteral("73") << true;
        QTest::newRow("1") << QStringLiteral("1") << false;
        QTest::newRow("72") << QStringLiteral("72") << false;
        QTest::newRow("empty: the list's size") << QString() << false;
    }

    void previewRefusesAFontSizeOutOfRange()
    {
        QFETCH(QString, size);
        QFETCH(bool, refused);
        test::TestRunDirectory run;
        MessageBox::Script script;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        setChecked(window, Fee, true);
        edit(window, "字体大小")->setText(size);
        press(window, "打印预览");
        QCOMPARE(previewWindow() == nullptr, refused);
        if (refused)
            QCOMPARE(script.shown().last().text, QStringLiteral("字体大小请填写1到72之间的数字，或者留空."));
    }

    void previewOfAListThatHasGone()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        auto target = std::make_unique<Target>();
        PrintSetupWindow *window = openSetup(&target->view);
        setChecked(window, Fee, true);
        // The view and model are destroyed while the setup window is still open.
        target.reset();
        QPointer<PrintSetupWindow> guard(window);
        press(window, "打印预览");
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].text, QStringLiteral("非报表型列表框，不能预览"));
        QCOMPARE(script.shown()[0].title, QStringLiteral("提示"));
        QCOMPARE(script.shown()[0].icon, Icon::Information);
        // After the information box, the window closes without a preview.
        QTRY_VERIFY(guard.isNull());
    }

    void openedOverThePreviewShowsTheDesignState()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        edit(window, "标题")->setText(QStringLiteral("名单"));
        setChecked(window, Fee, true);
        press(window, "打印预览");
        QWidget *preview = previewWindow();
        QVERIFY(preview);
        // The preview is the active window when the setup window is opened again, which is the
        // case this test covers.
        preview->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(preview));

        window = openSetup(&target.view);
        // Opened this way, the window shows no columns and an empty date and title, not the
        // choices made before the preview.
        QCOMPARE(list(window, "显示列表框")->count(), 0);
        QCOMPARE(edit(window, "日期")->text(), QString());
        QCOMPARE(edit(window, "标题")->text(), QString());
        delete preview;
    }

    // ---- computed columns ----

    void formulaWindowChecksItsInput_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QString>("message"); // empty: accepted
        // Stored as int so that 0 can stand for no box in the accepted row.
        QTest::addColumn<int>("icon");
        QTest::newRow("no name") << QString() << QStringLiteral("1+1") << QStringLiteral("自定义列标题或者公式填写错误！")
                                 << int(Icon::Error);
        QTest::newRow("no formula") << QStringLiteral("新列") << QString()
                                    << QStringLiteral("自定义列标题或者公式填写错误！") << int(Icon::Error);
        QTest::newRow("bracket not closed") << QStringLiteral("新列") << QStringLiteral("[交费金额*2")
                                            << QStringLiteral("公式设置有误！") << int(Icon::Information);
        QTest::newRow("parenthesis not closed") << QStringLiteral("新列") << QStringLiteral("2*(3+4")
                                                << QStringLiteral("公式设置有误！") << int(Icon::Information);
        QTest::newRow("valid") << QStringLiteral("新列") << QStringLiteral("[交费金额]*2") << QString() << 0;
    }

    void formulaWindowChecksItsInput()
    {
        QFETCH(QString, name);
        QFETCH(QString, formula);
        QFETCH(QString, message);
        QFETCH(int, icon);
        MessageBox::Script script;
        // Built directly with one column title, outside any setup window, and shown without exec
        // so the test keeps control.
        FormulaWindow window({Fee});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("公式设置"));
        edit(&window, "新列名编辑框")->setText(name);
        edit(&window, "公式编辑框")->setText(formula);
        press(&window, "确定");
        if (message.isEmpty()) {
            QVERIFY(script.shown().isEmpty());
            // On acceptance, column() returns the name and formula exactly as typed.
            QCOMPARE(window.result(), int(QDialog::Accepted));
            QCOMPARE(window.column().name, name);
            QCOMPARE(window.column().formula, formula);
            return;
        }
        QCOMPARE(script.shown().size(), 1);
        QCOMPARE(script.shown()[0].text, message);
        QCOMPARE(script.shown()[0].title, QStringLiteral("提示"));
        QCOMPARE(int(script.shown()[0].icon), icon);
        QVERIFY(window.isVisible());
        // A refusal keeps the formula text, so the user can correct it.
        QCOMPARE(edit(&window, "公式编辑框")->text(), formula);
        // Focus moves to the formula edit only when both fields were filled, that is when the
        // formula itself was refused; QTRY waits for the move after the box.
        if (!name.isEmpty() && !formula.isEmpty())
            QTRY_COMPARE(QApplication::focusWidget(), edit(&window, "公式编辑框"));
    }

    void referenceGoesToTheEndOfTheFormula()
    {
        FormulaWindow window({QStringLiteral("学号"), Fee});
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The window starts with focus on the name edit.
        QCOMPARE(QApplication::focusWidget(), edit(&window, "新列名编辑框"));
        QLineEdit *formula = edit(&window, "公式编辑框");
        formula->setText(QStringLiteral("2*"));
        formula->setCursorPosition(0);
        // Emitting activated(1) stands for picking the second entry of 列内容.
        Q_EMIT child<QComboBox>(&window, "列内容")->activated(1);
        // The reference is appended at the end although the cursor was at the start, and the
        // cursor moves to the end with focus in the formula edit.
        QCOMPARE(formula->text(), QStringLiteral("2*[交费金额]"));
        QCOMPARE(formula->cursorPosition(), int(formula->text().size()));
        QCOMPARE(QApplication::focusWidget(), formula);
    }

    void computedColumnsAreAddedAndRemoved()
    {
        test::TestRunDirectory run;
        MessageBox::Script script;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        setChecked(window, Fee, true);
        setChecked(window, QStringLiteral("学号"), true);

        // The window offers the printed columns; 取消 adds nothing.
        QStringList offered;
        withFormulaWindow(window, [&](FormulaWindow *dialog) {
            auto *references = child<QComboBox>(dialog, "列内容");
            for (int k = 0; k < references->count(); ++k)
                offered.append(references->itemText(k));
            edit(dialog, "新列名编辑框")->setText(QStringLiteral("不要"));
            edit(dialog, "公式编辑框")->setText(QStringLiteral("1"));
            press(dialog, "取消");
        });
        // Only the checked columns are offered, in column list order, although Fee was checked
        // first.
        QCOMPARE(offered, (QStringList{"学号", Fee}));
        QCOMPARE(list(window, "新列列表框")->count(), 0);

        // A refused formula leaves nothing behind either.
        addFormula(window, QStringLiteral("坏"), QStringLiteral("2*(3+4"));
        QCOMPARE(list(window, "新列列表框")->count(), 0);

        addFormula(window, QStringLiteral("两倍"), QStringLiteral("[交费金额]*2"));
        addFormula(window, QStringLiteral("十倍"), QStringLiteral("[学号]*10"));
        QCOMPARE(texts(list(window, "新列列表框")), (QStringList{"两倍", "十倍"}));
        // Each computed column is appended to the statistic list after the printed ones.
        QCOMPARE(texts(list(window, "统计列表框")), (QStringList{Fee, "学号", "两倍", "十倍"}));
        QCOMPARE(window->customColumns().size(), 2);

        QMenu *menu = child<QMenu>(window, "右键菜单");
        QCOMPARE(menu->actions().size(), 1);
        QAction *remove = menu->actions().first();
        QCOMPARE(remove->text(), QStringLiteral("删除"));
        remove->trigger();
        // The box from the refused formula is entry 0, so this one is entry 1.
        QCOMPARE(script.shown().size(), 2);
        QCOMPARE(script.shown()[1].text, QStringLiteral("没有选择任何要删除的列名！"));
        QCOMPARE(script.shown()[1].title, QStringLiteral("提示"));
        QCOMPARE(script.shown()[1].icon, Icon::Information);

        list(window, "新列列表框")->item(0)->setSelected(true);
        remove->trigger();
        // Removing the selected entry removes it from 新列列表框, from the statistic list and from
        // customColumns().
        QCOMPARE(texts(list(window, "新列列表框")), QStringList{"十倍"});
        QCOMPARE(texts(list(window, "统计列表框")), (QStringList{Fee, "学号", "十倍"}));
        QCOMPARE(window->customColumns().size(), 1);
        QCOMPARE(window->customColumns()[0].formula, QStringLiteral("[学号]*10"));
    }

    void rightClickOpensTheMenu()
    {
        test::TestRunDirectory run;
        Target target;
        PrintSetupWindow *window = openSetup(&target.view);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QListWidget *custom = list(window, "新列列表框");
        // What the platform sends when the right button is released over the list.
        QContextMenuEvent release(QContextMenuEvent::Mouse, QPoint(5, 5), custom->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(custom->viewport(), &release);
        QMenu *menu = child<QMenu>(window, "右键菜单");
        // QTRY_VERIFY polls while processing events until the menu shows.
        QTRY_VERIFY(menu->isVisible());
        // Closing the menu leaves the setup window for cleanup to delete.
        menu->close();
    }
};

// These tests create widgets, so they need a full QApplication rather than the GUI-less one used
// for the other test files.
QTEST_MAIN(TestPrintSetup)
#include "test_print_setup.moc"
