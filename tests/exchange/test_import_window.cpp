// The import window on the real main window: from "导入Excel" through the column match and the
// summary to the import, with the list and the status bar following.
#include "data/DatabaseConnection.h"
#include "data/TraineeColumns.h"
#include "exchange/ImportWindow.h"
#include "exchange/SheetRows.h"
#include "exchange/XlsxFileReader.h"
#include "lists/RecordListView.h"
#include "support/MainWindowSession.h"
#include "support/WindowOnScreen.h"
#include "support/RegisterFixture.h"
#include "support/TestStep.h"
#include "ui/Dialogs.h"
#include "ui/StatusParts.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace vanteo;
using namespace vanteo::test;

namespace {

// A header row and three data rows. The first reuses trainee number 1, which the register already
// holds, and is refused. The second has no number. The third brings 9. The asserts below expect
// the stored numbers 1, 2 and 9, so the row without a number is given 2.
const QByteArray List = "学员编号,姓名,班级,交费金额\n1,重名,甲班,100\n,新人,乙班,200\n9,另一位,丙班,300\n";

struct Session : MainWindowSession
{
    Session()
    {
        TEST_SETUP(MakeRegister(registerPath(), {TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        TEST_SETUP(run.writeFile(QStringLiteral("list.csv"), List));
        TEST_SETUP(start());
    }
    QString registerPath() const { return run.filePath(QStringLiteral("a.mdb")); }
    RecordListView *list() { return child<RecordListView>(QStringLiteral("超级列表框1")); }
};

// Gives the import window only while it is the active modal widget, and null otherwise, as when
// the file is refused before any window opens.
ImportWindow *openImportWindow()
{
    return qobject_cast<ImportWindow *>(QApplication::activeModalWidget());
}

template <typename T>
T *in(QWidget *window, const QString &name)
{
    // A null window also yields null, and a missing control is named in the test output, so a
    // renamed control shows by its name rather than only as a crash at the call site.
    T *found = window ? window->findChild<T *>(name) : nullptr;
    if (!found)
        qWarning("no control named %s", qPrintable(name));
    return found;
}

} // namespace

class TestImportWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void importFromTheMenu();
    void refusalsCanBeSaved();
    void badFileIsToldAndNothingOpens();
    void windowOpensOverTheMainWindowOnTheScreen();
};

void TestImportWindow::importFromTheMenu()
{
    Session s;
    Dialogs::Script dialogs;
    dialogs.answerOpenFileName(s.run.filePath(QStringLiteral("list.csv")));
    QString summary;
    int previewRows = -1;
    // With a zero delay the lambda runs from the event loop the modal import window spins inside
    // trigger(), so it drives the window while trigger() is still waiting; a failing QVERIFY here
    // only leaves the lambda.
    QTimer::singleShot(0, [&] {
        ImportWindow *window = openImportWindow();
        QVERIFY(window);
        // Read before any choice is changed: 3, one row per data line of the CSV, the header
        // excluded.
        previewRows = in<QTableWidget>(window, QStringLiteral("导入预览"))->rowCount();
        // 班级 goes to 备注 at the clerk's word; 交费金额 is left out.
        auto *classes = in<QComboBox>(window, QStringLiteral("导入栏目3"));
        // Index 0 of each column's combo means the column is not imported, so the register
        // column's index is shifted by one.
        QCOMPARE(classes->currentIndex(), 0);
        classes->setCurrentIndex(TraineeColumnIndex(QStringLiteral("备注")) + 1);
        // setCurrentIndex does not emit activated, which fires only on a user's pick; emitting it
        // by hand makes the window react as it would to the clerk's choice.
        Q_EMIT classes->activated(classes->currentIndex());
        auto *fee = in<QComboBox>(window, QStringLiteral("导入栏目4"));
        fee->setCurrentIndex(0);
        Q_EMIT fee->activated(0);
        in<QPushButton>(window, QStringLiteral("按钮导入下一步"))->click();
        summary = in<QLabel>(window, QStringLiteral("导入汇总"))->text();
        // Column 2 of the first refusal row holds the reason, here for the row that reuses number
        // 1.
        QCOMPARE(in<QTableWidget>(window, QStringLiteral("导入拒绝清单"))->item(0, 2)->text(),
                 QStringLiteral("学员编号已在登记册中"));
        in<QPushButton>(window, QStringLiteral("按钮开始导入"))->click();
    });
    // trigger() returns only after the modal window the lambda drove has finished.
    QVERIFY(s.trigger(QStringLiteral("&I.导入Excel")));
    QCOMPARE(previewRows, 3);
    QCOMPARE(summary, QStringLiteral("将导入 2 名学员，拒绝 1 行。\n不导入的栏目：交费金额"));
    QCOMPARE(s.lastMessage(), QStringLiteral("恭喜你,导入成功：加入了 2 名学员."));
    // The row that came with no number was stored as 2, between the existing 1 and the given 9.
    QCOMPARE(StoredColumn(s.registerPath(), QStringLiteral("学员编号")), (QStringList{"1", "2", "9"}));
    QCOMPARE(StoredColumn(s.registerPath(), QStringLiteral("备注")), (QStringList{"", "乙班", "丙班"}));
    // 交费金额 was set to not imported, so it stays empty on every row, the trainee already there
    // included.
    QCOMPARE(StoredColumn(s.registerPath(), QStringLiteral("交费金额")), (QStringList{"", "", ""}));
    // The list and the status bar follow.
    QCOMPARE(s.list()->model()->rowCount(), 3);
    QCOMPARE(s.part(StatusParts::TraineeCount), QStringLiteral("3"));
}

// Builds the window straight from a TraineeImport, without the main window. An extra fifth line
// reuses number 1 again, so two rows are refused.
void TestImportWindow::refusalsCanBeSaved()
{
    TestRunDirectory run;
    MessageBox::Script messages;
    const QString registerPath = run.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath, {TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
    QVERIFY(run.writeFile(QStringLiteral("list.csv"), List + "1,又重名,,\n"));
    TraineeImport import;
    QString error;
    QVERIFY(import.read(run.filePath(QStringLiteral("list.csv")), &error));
    DatabaseConnection connection;
    QVERIFY(connection.open(registerPath));
    // The parsed import is moved into the window; the register connection stays owned by this test
    // and is closed below.
    ImportWindow window(nullptr, connection, std::move(import), QStringLiteral("list.csv"));
    // Shown without a modal loop, so each click below runs to its end before the next line.
    window.show();
    in<QPushButton>(&window, QStringLiteral("按钮导入下一步"))->click();
    Dialogs::Script dialogs;
    const QString saved = run.filePath(QStringLiteral("拒绝.xlsx"));
    // The answer is scripted before the click that asks for a file name.
    dialogs.answerSaveFileName(saved);
    in<QPushButton>(&window, QStringLiteral("按钮保存拒绝清单"))->click();
    SheetRows rows;
    QVERIFY2(ReadXlsx(saved, rows, &error), qPrintable(error));
    // A header row plus the two refusals.
    QCOMPARE(rows.rowCount(), 3);
    QCOMPARE(rows.cell(2, 0).toString(), QStringLiteral("5"));
    QCOMPARE(rows.cell(2, 1).toString(), QStringLiteral("1"));
    QCOMPARE(rows.cell(2, 2).toString(), QStringLiteral("学员编号已在登记册中"));
    // Leaving the window writes nothing.
    in<QPushButton>(&window, QStringLiteral("按钮导入汇总取消"))->click();
    connection.close();
    // Only the trainee the register started with remains, so cancelling at the summary stored
    // nothing.
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("学员编号")), QStringList{"1"});
}

void TestImportWindow::badFileIsToldAndNothingOpens()
{
    Session s;
    // An empty file is refused before any window can open.
    QVERIFY(s.run.writeFile(QStringLiteral("empty.csv"), QByteArray()));
    // Comparing the raw bytes shows that nothing at all was written, not only that no rows were
    // added.
    const QByteArray before = FileBytes(s.registerPath());
    Dialogs::Script dialogs;
    dialogs.answerOpenFileName(s.run.filePath(QStringLiteral("empty.csv")));
    bool windowOpened = false;
    // If a window opened it would be the active modal widget when this runs.
    QTimer::singleShot(0, [&] { windowOpened = openImportWindow() != nullptr; });
    QVERIFY(s.trigger(QStringLiteral("&I.导入Excel")));
    QVERIFY(s.lastMessage().contains(QStringLiteral("空的")));
    QCOMPARE(s.script.shown().last().title, QStringLiteral("导入失败"));
    // Lets the single shot run in case trigger() returned without spinning a nested loop, so
    // windowOpened is settled before it is checked.
    QCoreApplication::processEvents();
    QVERIFY(!windowOpened);
    QCOMPARE(FileBytes(s.registerPath()), before);
}

void TestImportWindow::windowOpensOverTheMainWindowOnTheScreen()
{
    Session s;
    Dialogs::Script dialogs;
    dialogs.answerOpenFileName(s.run.filePath(QStringLiteral("list.csv")));
    // Starts non-empty so the test fails if no import window ever appears; PlacementFault gives an
    // empty text when the placement is right.
    QString fault = QStringLiteral("no import window");
    QTimer::singleShot(0, [&] {
        if (ImportWindow *window = openImportWindow()) {
            fault = PlacementFault(window);
            // Closing the window lets trigger() return.
            window->reject();
        }
    });
    QVERIFY(s.trigger(QStringLiteral("&I.导入Excel")));
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

QTEST_MAIN(TestImportWindow)
#include "test_import_window.moc"
