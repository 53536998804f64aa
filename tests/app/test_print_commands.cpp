// The print commands of the main window: which list the setup window prints, and the record
// form printed as a picture.
#include "app/MainWindow.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "register/StudentFormPage.h"
#include "register/StudentListPage.h"
#include "reports/BuildReport.h"
#include "reports/PrintSetupWindow.h"
#include "reports/RecordFormPrint.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

using namespace vanteo;

namespace {

// Drives the main window's print commands on a register of three trainees, 张三, 李四 and 张五. They are
// numbered 1 to 3 because each number is taken from the list size before its row is appended.
// Session builds and starts the window, finds the latest PrintSetupWindow, opens a preview with
// the second column checked and reads the setup's column titles. Its destructor deletes each setup
// window while the main window still exists. The tests check which list the setup takes per page
// and command, the record form's picture print, window placement, PDF saving and the rows a report
// keeps after a query.
struct Session : test::MainWindowSession
{
    Session()
    {
        QList<QStringList> trainees;
        for (const char *name : {"张三", "李四", "张五"})
            trainees.append(test::TraineeFields(QString::number(trainees.size() + 1), QString::fromUtf8(name)));
        TEST_SETUP(test::MakeRegister(run.filePath(QStringLiteral("a.mdb")), trainees));
        TEST_SETUP(start());
    }
    // The setup window is not modal and stays open after its command. This destructor body runs
    // before the base MainWindowSession is destroyed, so each setup is deleted while its parent
    // window is still there.
    ~Session()
    {
        for (PrintSetupWindow *setup : window.findChildren<PrintSetupWindow *>())
            delete setup;
    }

    void showPage(int page) { child<QTabWidget>("高级选择夹1")->setCurrentIndex(page); }
    // Several setup windows can be children of the main window. The last one found counts as the
    // current one, and nullptr means none was opened.
    PrintSetupWindow *setup() const
    {
        const auto windows = window.findChildren<PrintSetupWindow *>();
        return windows.isEmpty() ? nullptr : windows.last();
    }
    // The trainee list's preview, of its second column, opened through the setup window.
    QPrintPreviewDialog *openPreview()
    {
        // Item 1 of 显示列表框 is the second column. The dialog is looked up under the main window, so
        // a null return means no preview opened.
        child<QAction>("&G.打印预览")->trigger();
        setup()->findChild<QListWidget *>(QStringLiteral("显示列表框"))->item(1)->setCheckState(Qt::Checked);
        setup()->findChild<QPushButton *>(QStringLiteral("打印预览"))->click();
        return window.findChild<QPrintPreviewDialog *>();
    }
    QStringList printableColumns() const
    {
        QStringList titles;
        const auto *columns = setup()->findChild<QListWidget *>(QStringLiteral("显示列表框"));
        for (int i = 0; i < columns->count(); ++i)
            titles.append(columns->item(i)->text());
        return titles;
    }
};

} // namespace

class TestPrintCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a tab index of 高级选择夹1 with the list expected to print and the command used.
    // The commands are the menu action on each page, the toolbar 打印 on the trainee page, and the
    // page's own button on the income and expense pages.
    void printCommandOpensTheSetupForTheCurrentList_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("command");
        QTest::newRow("trainees, menu") << 0 << "超级列表框1" << "&G.打印预览";
        QTest::newRow("trainees, toolbar") << 0 << "超级列表框1" << "打印";
        QTest::newRow("income, menu") << 2 << "收入信息列表" << "&G.打印预览";
        QTest::newRow("income, page button") << 2 << "收入信息列表" << "按钮收入打印";
        QTest::newRow("expenses, menu") << 3 << "支出信息列表" << "&G.打印预览";
        QTest::newRow("expenses, page button") << 3 << "支出信息列表" << "按钮支出打印";
    }
    void printCommandOpensTheSetupForTheCurrentList()
    {
        QFETCH(int, page);
        QFETCH(QString, list);
        QFETCH(QString, command);
        Session s;
        s.showPage(page);
        // A command names either a QPushButton or a QAction, and a button of that name is looked
        // for first.
        if (auto *button = s.window.findChild<QPushButton *>(command))
            button->click();
        else
            s.window.findChild<QAction *>(command)->trigger();

        QVERIFY(s.setup());
        QVERIFY(s.setup()->isVisible());
        // The setup window is not modal, so the main window stays usable while it is open.
        QVERIFY(!s.setup()->isModal());
        const auto *target = s.window.findChild<RecordListView *>(list);
        // PrintTarget must be the page's own list, and the setup must offer exactly that list's
        // column titles, in the same order.
        QCOMPARE(PrintTarget(), target);
        QCOMPARE(s.printableColumns(), target->listModel()->titles());
    }

    // The setup window and the preview it opens lie on the screen, frame included, even where
    // the preview asks for more room than the screen has.
    void printWindowsLieOnTheScreen()
    {
        Session s;
        auto *preview = s.openPreview();
        QVERIFY(preview);
        // Both windows are checked. frameGeometry includes the title bar and borders, so the whole
        // frame must fit the screen's available geometry. On failure the message gives the title
        // and the frame rectangle.
        for (const QWidget *window : std::initializer_list<const QWidget *>{s.setup(), preview}) {
            const QRect screen = window->screen()->availableGeometry();
            QVERIFY2(screen.contains(window->frameGeometry()),
                     qPrintable(QStringLiteral("%1 at %2,%3 %4x%5").arg(window->windowTitle()).arg(window->frameGeometry().x())
                                    .arg(window->frameGeometry().y()).arg(window->frameGeometry().width())
                                    .arg(window->frameGeometry().height())));
        }
        preview->close();
    }

    // On page 2 the menu command opens a setup for 收入信息列表, as the data rows above show, but the
    // toolbar 打印 opens none there.
    void toolbarButtonDoesNothingAwayFromTheTraineeList()
    {
        Session s;
        s.showPage(2);
        s.child<QAction>("打印")->trigger();
        QVERIFY(!s.setup());
    }

    // Page 1 is the record form. Its print goes to a print dialog scripted to cancel: exactly one
    // prompt of kind Print, and no setup window.
    void recordFormPrintsAPictureWithoutTheSetupWindow()
    {
        Session s;
        Dialogs::Script dialogs;
        dialogs.cancel();
        s.showPage(1);
        s.child<QAction>("&G.打印预览")->trigger();
        QCOMPARE(dialogs.prompts().size(), 1);
        QCOMPARE(dialogs.prompts().first().kind, Dialogs::Kind::Print);
        QVERIFY(!s.setup());
    }

    void recordFormPictureLandsOnOnePage()
    {
        // The picture count is read from the PDF with pdfimages, so the test is skipped where that
        // tool is missing.
        if (QStandardPaths::findExecutable(QStringLiteral("pdfimages")).isEmpty())
            QSKIP("pdfimages (poppler-utils) is not installed");
        Session s;
        s.showPage(1);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(s.run.filePath(QStringLiteral("form.pdf")));
        Dialogs::Script dialogs;
        dialogs.answerPrint(true);
        QVERIFY(PrintRecordForm(s.child<QTabWidget>("高级选择夹1"), printer, &s.window));
        // The form picture is printed on A3.
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A3);

        QProcess images;
        images.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), printer.outputFileName()});
        // Waits up to 60 seconds for pdfimages to finish.
        QVERIFY(images.waitForFinished(60000));
        const QStringList lines = QString::fromUtf8(images.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3); // two heading lines and the one picture
        // The first column of pdfimages -list is the page number, so the single picture sits on
        // page 1.
        QVERIFY(lines.last().trimmed().startsWith(u'1'));
    }

    // The text selected in a field (the operator's doing) is not on the printed form.
    void recordFormPictureLeavesOutTheSelection()
    {
        Session s;
        s.showPage(1);
        auto *page = s.child<QTabWidget>("高级选择夹1");
        QLineEdit *field = s.window.formPage()->findChildren<QLineEdit *>().value(1);
        QVERIFY(field);
        field->setText(QStringLiteral("张三丰"));
        // setSelection(1, 2) selects two characters from index 1, which is 三丰.
        field->setSelection(1, 2);
        const QImage selected = page->grab().toImage();
        // The picture is taken while the selection is in place. The next check shows the field
        // still has its selection afterwards.
        const QImage picture = RecordFormPicture(page).toImage();
        QCOMPARE(field->selectedText(), QStringLiteral("三丰"));
        field->deselect();
        // This grab after deselect is the form as the picture should look. Equal images mean the
        // picture left the highlight out.
        const QImage plain = page->grab().toImage();
        QVERIFY(selected != plain); // the selection shows on screen
        QCOMPARE(picture, plain);
    }

    // The preview saves "a" as a.pdf; an earlier a.pdf is replaced only after Yes.
    void savingAPdfAsksBeforeReplacingTheCompletedName_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }

    void savingAPdfAsksBeforeReplacingTheCompletedName()
    {
        QFETCH(bool, replace);
        Session s;
        auto *preview = s.openPreview();
        QVERIFY(preview);

        // The typed name has no suffix. The preview adds .pdf, so the a.pdf written next is the
        // file it must ask about.
        const QString typed = s.run.filePath(QStringLiteral("a"));
        const QByteArray earlier = "%PDF- last month's report";
        {
            QFile file(typed + QStringLiteral(".pdf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        Dialogs::Script dialogs;
        dialogs.answerSaveFileName(typed);
        // One scripted answer is queued for the replace question. Pending 0 afterwards shows the
        // question was asked and answered.
        s.script.answer(replace ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        preview->findChild<QAction *>(QStringLiteral("保存为PDF"))->trigger();

        QCOMPARE(s.script.pending(), 0);
        const QString written = QDir::toNativeSeparators(typed + QStringLiteral(".pdf"));
        // Yes goes on to the note that names the file written.
        const auto &shown = s.script.shown();
        // With Yes a note follows the question, so the question is second to last. With No it is
        // the last message.
        QCOMPARE(shown.at(shown.size() - (replace ? 2 : 1)).text, QStringLiteral("「%1」已经存在，是否替换它？").arg(written));
        if (replace)
            QCOMPARE(s.lastMessage(), QStringLiteral("PDF文件已保存：%1").arg(written));
        // Neither answer writes a file under the bare typed name.
        QVERIFY(!QFile::exists(typed));
        QFile file(typed + QStringLiteral(".pdf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        // Yes writes a new PDF over the earlier bytes. No leaves them as they were.
        if (replace)
            QVERIFY(onDisk != earlier && onDisk.startsWith("%PDF-"));
        else
            QCOMPARE(onDisk, earlier);
        preview->close();
    }

    // The fuzzy query on 姓名 for 张 leaves 张三 and 张五. The report built from the print target must
    // hold those two rows and not 李四.
    void reportPrintsTheRowsAQueryLeft()
    {
        Session s;
        s.child<QAction>("按条件模糊查询")->trigger();
        auto *fields = s.child<QComboBox>("组合框1");
        fields->setCurrentIndex(fields->findText(QStringLiteral("姓名")));
        s.child<QLineEdit>("编辑框1")->setText(QStringLiteral("张"));
        s.child<QPushButton>("按钮1")->click();
        QCOMPARE(s.window.findChild<RecordListView *>(QStringLiteral("超级列表框1"))->model()->rowCount(), 2);

        s.child<QAction>("&G.打印预览")->trigger();
        auto *columns = s.setup()->findChild<QListWidget *>(QStringLiteral("显示列表框"));
        columns->item(1)->setCheckState(Qt::Checked);
        const std::optional<ReportRequest> request = s.setup()->request();
        QVERIFY(request);
        // BuildReport takes the request from the setup window and the source of the list that
        // PrintTarget names.
        const std::optional<ReportGrid> grid = BuildReport(*request, SourceOf(*PrintTarget()));
        QVERIFY(grid);
        // Header at row 4, data from row 5; the left bar is column 1.
        QCOMPARE(grid->text(5, 2), QStringLiteral("张三"));
        QCOMPARE(grid->text(6, 2), QStringLiteral("张五"));
        QCOMPARE(grid->text(7, 2), QString()); // the bottom bar
    }
};

QTEST_MAIN(TestPrintCommands)
#include "test_print_commands.moc"
