// "&H.导出Excel" on the real main window, the workbooks read back by libfreexl.
#include "XlsReader.h"
#include "app/MainWindow.h"
#include "register/StudentList.h"
#include "support/LoginDriver.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"
#include "ui/ProgressWindow.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace vanteo;

namespace {

// Every member is built in declaration order before this body runs, so the message and dialog
// scripts and the window exist when the register file is made and when start() is called.
struct Session
{
    Session()
    {
        // The second trainee's texts hold an apostrophe, a comma in the fee and quotes in column
        // 28, read back unchanged by studentListWithEveryColumnAsText.
        QStringList remark = test::TraineeFields(QStringLiteral("7"), QStringLiteral("O'Neil"));
        remark[FeeColumn] = QStringLiteral("1,500");
        remark[28] = QStringLiteral("他说\"好\", 'ok'");
        TEST_SETUP(test::MakeRegister(run.filePath(QStringLiteral("a.mdb")), {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲")), remark}));
        test::ScheduleLogin();
        TEST_SETUP(window.start());
    }
    test::TestRunDirectory run;
    MessageBox::Script messages;
    Dialogs::Script dialogs;
    MainWindow window;

    // The save-file answer is queued before trigger(), because the action asks for the file name
    // while trigger() runs; page picks the tab whose list is exported.
    void exportPage(int page, const QString &path, const QString &filter = QStringLiteral("电子表格(*.xls)"))
    {
        window.findChild<QTabWidget *>(QStringLiteral("高级选择夹1"))->setCurrentIndex(page);
        dialogs.answerSaveFileName(path, filter);
        window.findChild<QAction *>(QStringLiteral("&H.导出Excel"))->trigger();
    }
};

} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void studentListWithEveryColumnAsText()
    {
        Session s;
        s.window.findChild<QAction *>(QStringLiteral("&N.隐藏栏目")); // hidden columns are exported too
        const QString path = s.run.filePath(QStringLiteral("学员.xls"));
        s.exportPage(0, path);
        QCOMPARE(s.messages.shown().last().text, QStringLiteral("恭喜你,导出成功."));
        // The first filter offered in the save dialog is the .xls one.
        QCOMPARE(s.dialogs.prompts().last().filter.split(QStringLiteral(";;")).first(), QStringLiteral("电子表格(*.xls)"));
        const auto sheets = test::readXls(path);
        QCOMPARE(sheets.size(), 1);
        QCOMPARE(sheets[0].name, QStringLiteral("Sheet1"));
        // An empty nonText means libfreexl found only text cells, so "1,500" in column 10 was
        // written as text, not as the number 1500.
        QVERIFY(sheets[0].nonText.isEmpty());
        // One title row and the two trainees.
        QCOMPARE(sheets[0].rows.size(), 3);
        QCOMPARE(sheets[0].rows[0].value(0), QStringLiteral("学员编号"));
        QCOMPARE(sheets[0].rows[0].value(29), QStringLiteral("备注空"));
        QCOMPARE(sheets[0].rows[2].value(1), QStringLiteral("O'Neil"));
        QCOMPARE(sheets[0].rows[2].value(10), QStringLiteral("1,500"));
        QCOMPARE(sheets[0].rows[2].value(28), QStringLiteral("他说\"好\", 'ok'"));
    }

    void incomeListStartsWithItsSummaryRows()
    {
        Session s;
        const QString path = s.run.filePath(QStringLiteral("收入.xls"));
        s.exportPage(2, path);
        const auto sheets = test::readXls(path);
        QCOMPARE(sheets.size(), 1);
        // The income sheet holds its title row and two summary rows, labelled in the third column.
        QCOMPARE(sheets[0].rows.size(), 3);
        QCOMPARE(sheets[0].rows[0].value(0), QStringLiteral("序号"));
        QCOMPARE(sheets[0].rows[1].value(2), QStringLiteral("培训费合计"));
        QCOMPARE(sheets[0].rows[2].value(2), QStringLiteral("学杂费合计"));
    }

    void emptyListAndReplacedFile()
    {
        Session s;
        const QString path = s.run.filePath(QStringLiteral("支出"));
        s.exportPage(3, path); // no suffix typed: the filter's is added
        // The empty expense list still writes its title row, so the file has one row.
        QCOMPARE(test::readXls(path + QStringLiteral(".xls")).value(0).rows.size(), 1);
        s.exportPage(0, path + QStringLiteral(".xls"));
        // Three rows now: the student list replaced the one-row file of the same name.
        QCOMPARE(test::readXls(path + QStringLiteral(".xls")).value(0).rows.size(), 3);
    }

    void xlsxOnRequest()
    {
        Session s;
        const QString path = s.run.filePath(QStringLiteral("学员.xlsx"));
        s.exportPage(0, path, QStringLiteral("电子表格(*.xlsx)"));
        QProcess unzip;
        // unzip -p writes both parts one after the other to standard output, so the name may be
        // found in either; the apostrophe is accepted escaped or not.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml"),
                                              QStringLiteral("xl/sharedStrings.xml")});
        QVERIFY(unzip.waitForFinished());
        const QString xml = QString::fromUtf8(unzip.readAllStandardOutput());
        QVERIFY(xml.contains(QStringLiteral("O'Neil")) || xml.contains(QStringLiteral("O&apos;Neil")));
        QVERIFY(xml.contains(QStringLiteral("备注空")));
    }

    void nothingToExportOnTheFormPage()
    {
        Session s;
        // Page 1 holds no list, so the action refuses before asking for a file name.
        s.window.findChild<QTabWidget *>(QStringLiteral("高级选择夹1"))->setCurrentIndex(1);
        s.window.findChild<QAction *>(QStringLiteral("&H.导出Excel"))->trigger();
        QCOMPARE(s.messages.shown().last().text, QStringLiteral("没有需要导出的内容."));
        QCOMPARE(s.messages.shown().last().title, QStringLiteral("导出失败"));
        QVERIFY(s.dialogs.prompts().isEmpty());
    }

    // Typing "a" beside an earlier a.xls asks before the export replaces it; No keeps it as it was.
    void replacingTheCompletedNameIsAsked_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("replace");
        QTest::newRow(".xls, No") << QStringLiteral("电子表格(*.xls)") << QStringLiteral(".xls") << false;
        QTest::newRow(".xls, Yes") << QStringLiteral("电子表格(*.xls)") << QStringLiteral(".xls") << true;
        QTest::newRow(".xlsx, No") << QStringLiteral("电子表格(*.xlsx)") << QStringLiteral(".xlsx") << false;
        QTest::newRow(".xlsx, Yes") << QStringLiteral("电子表格(*.xlsx)") << QStringLiteral(".xlsx") << true;
    }

    void replacingTheCompletedNameIsAsked()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QFETCH(bool, replace);
        Session s;
        // The typed name has no suffix; the export adds the filter's suffix, and the completed
        // name is the one that already exists.
        const QString typed = s.run.filePath(QStringLiteral("a"));
        const QByteArray earlier = "the workbook exported last month";
        {
            QFile file(typed + suffix);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        const qsizetype before = s.messages.shown().size();
        // The answer is queued before the export so the question finds it; pending() being 0
        // afterwards shows the question used it.
        s.messages.answer(replace ? MessageBox::Answer::Yes : MessageBox::Answer::No);
        s.exportPage(0, typed, filter);

        QCOMPARE(s.messages.pending(), 0);
        QVERIFY(s.messages.shown().size() > before);
        // The question is the first message shown after the export began.
        const MessageBox::Shown &question = s.messages.shown().at(before);
        QCOMPARE(question.text, QStringLiteral("「%1」已经存在，是否替换它？").arg(QDir::toNativeSeparators(typed + suffix)));
        QCOMPARE(question.buttons, MessageBox::Buttons::YesNo);
        // No file without the suffix is made, whatever the answer.
        QVERIFY(!QFile::exists(typed));
        QFile file(typed + suffix);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        if (!replace) {
            QCOMPARE(onDisk, earlier);
            // On No the question is the only new message: no success message follows.
            QCOMPARE(s.messages.shown().size(), before + 1);
            return;
        }
        QCOMPARE(s.messages.shown().last().text, QStringLiteral("恭喜你,导出成功."));
        if (suffix == QStringLiteral(".xls"))
            QCOMPARE(test::readXls(typed + suffix).value(0).rows.size(), 3);
        else
            QVERIFY(onDisk.startsWith("PK"));
    }

    // A long list shows the progress window until its bar is full; 取消 halfway writes nothing
    // and leaves the earlier file as it was.
    void longExportShowsProgressAndStopsCleanly_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("stop");
        QTest::newRow(".xls") << QStringLiteral("电子表格(*.xls)") << QStringLiteral(".xls") << false;
        QTest::newRow(".xlsx") << QStringLiteral("电子表格(*.xlsx)") << QStringLiteral(".xlsx") << false;
        QTest::newRow(".xls, stopped") << QStringLiteral("电子表格(*.xls)") << QStringLiteral(".xls") << true;
        QTest::newRow(".xlsx, stopped") << QStringLiteral("电子表格(*.xlsx)") << QStringLiteral(".xlsx") << true;
    }

    void longExportShowsProgressAndStopsCleanly()
    {
        QFETCH(QString, filter);
        QFETCH(QString, suffix);
        QFETCH(bool, stop);
        constexpr int Rows = 3000;
        test::TestRunDirectory run;
        QList<QStringList> trainees;
        for (int i = 1; i <= Rows; ++i)
            trainees.append(test::TraineeFields(QString::number(i), QStringLiteral("学员%1").arg(i)));
        QVERIFY(test::MakeRegister(run.filePath(QStringLiteral("a.mdb")), trainees));
        test::ScheduleLogin();
        MessageBox::Script messages;
        Dialogs::Script dialogs;
        MainWindow window;
        QVERIFY(window.start());
        const QString path = run.filePath(QStringLiteral("学员") + suffix);
        const QByteArray earlier = "the workbook exported last month";
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }

        // A delay of 0 shows the progress window at once; the delay is set back to 1000 once the
        // export returns.
        ProgressWindow::setShowDelayForTests(0);
        int highest = -1;
        int maximum = 0;
        Qt::WindowModality modality = Qt::NonModal;
        QString label;
        QTimer watch;  // the export handles events while it runs, so this finds its window
        watch.setInterval(0);
        // Polls on every pass of the event loop the export runs, stops once the progress dialog
        // exists, records its modality, label and maximum, then follows every value of its bar.
        connect(&watch, &QTimer::timeout, this, [&] {
            auto *progress = window.findChild<QProgressDialog *>(ProgressWindow::objectNameForTests());
            if (!progress)
                return;
            watch.stop();
            modality = progress->windowModality();
            label = progress->labelText();
            maximum = progress->maximum();
            // The connection's context is the dialog, so it ends when the dialog is destroyed; the
            // captured locals outlive the export because the checks run only after trigger() has
            // returned.
            connect(progress->findChild<QProgressBar *>(), &QProgressBar::valueChanged, progress, [&, progress](int value) {
                highest = std::max(highest, value);
                // Cancels once the bar passes half its maximum; with a maximum of 100, at the
                // first value above 50.
                if (stop && value > maximum / 2)
                    progress->cancel();
            });
        });
        watch.start();
        dialogs.answerSaveFileName(path, filter);
        window.findChild<QAction *>(QStringLiteral("&H.导出Excel"))->trigger();
        ProgressWindow::setShowDelayForTests(1000);

        QCOMPARE(modality, Qt::WindowModal);
        QCOMPARE(label, QStringLiteral("正在导出…"));
        // The progress dialog is gone once the export has returned.
        QVERIFY(!window.findChild<QProgressDialog *>(ProgressWindow::objectNameForTests()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray onDisk = file.readAll();
        if (stop) {
            // The highest value lies past half but short of the maximum, so the cancel stopped the
            // export before its end.
            QVERIFY(highest > maximum / 2 && highest < maximum);
            QCOMPARE(messages.shown().last().text, QStringLiteral("已取消导出，没有写入文件."));
            QCOMPARE(messages.shown().last().title, QStringLiteral("操作提示"));
            QCOMPARE(onDisk, earlier);
            // No half-written workbook is left beside it either.
            QCOMPARE(QDir(run.path()).entryList({QStringLiteral("*学员*")}, QDir::Files | QDir::Hidden),
                     QStringList{QStringLiteral("学员") + suffix});
            return;
        }
        // A finished export fills the bar to its maximum.
        QCOMPARE(highest, maximum);
        QCOMPARE(messages.shown().last().text, QStringLiteral("恭喜你,导出成功."));
        if (suffix == QStringLiteral(".xls"))
            QCOMPARE(test::readXls(path).value(0).rows.size(), Rows + 1);
        else
            QVERIFY(onDisk.startsWith("PK"));
    }

    void cancelledDialogWritesNothing()
    {
        Session s;
        // The save dialog is answered with a cancel, so nothing is exported and no message at all
        // is shown.
        s.dialogs.cancel();
        s.window.findChild<QAction *>(QStringLiteral("&H.导出Excel"))->trigger();
        QVERIFY(s.messages.shown().isEmpty());
    }
};

QTEST_MAIN(TestExport)
#include "test_export.moc"
