// The progress window of long work: its bar, its 取消 and when it shows.
#include "ui/ProgressWindow.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>

using namespace vanteo;

class TestProgressWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A delay of zero lets the dialog appear at once in each case. cleanup puts 1000 back for
    // whatever runs afterwards.
    void init() { ProgressWindow::setShowDelayForTests(0); }
    void cleanup() { ProgressWindow::setShowDelayForTests(1000); }

    // The bar follows done of total on its own scale, full at the end, also for work of no rows.
    void barFollowsTheWork_data()
    {
        QTest::addColumn<qint64>("done");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("start") << qint64(0) << qint64(3) << 0;
        QTest::newRow("half") << qint64(50) << qint64(100) << 50;
        // Three and four billion do not fit in an int, so both numbers have to be scaled down. 3e9
        // of 4e9 must still read 75 percent.
        QTest::newRow("past int range") << qint64(3) * 1000000000 << qint64(4) * 1000000000 << 75;
        QTest::newRow("end") << qint64(7) << qint64(7) << 100;
        // Zero done of zero total counts as finished and shows a full bar.
        QTest::newRow("nothing to do") << qint64(0) << qint64(0) << 100;
    }

    void barFollowsTheWork()
    {
        QFETCH(qint64, done);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QWidget parent;
        parent.show();
        ProgressWindow progress(&parent, QStringLiteral("导出Excel"), QStringLiteral("正在导出…"), ProgressWindow::Stop::Allowed);
        // The callback answers true while the work may go on. The dialog is then found among the
        // parent's children by its test object name.
        QVERIFY(progress.callback()(done, total));
        auto *dialog = parent.findChild<QProgressDialog *>(ProgressWindow::objectNameForTests());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QCOMPARE(dialog->labelText(), QStringLiteral("正在导出…"));
        // Comparing value*100/maximum checks the percentage whatever scale the dialog uses. For
        // example, 50 of 100 gives 50 for any maximum.
        QCOMPARE(dialog->value() * 100 / dialog->maximum(), percent);
    }

    // 取消 stops work that may stop; work that may not has no 取消 and goes on when the window is closed.
    void stopOnlyWhereAllowed()
    {
        QWidget parent;
        parent.show();
        {
            ProgressWindow progress(&parent, QStringLiteral("保存为PDF文件"), QStringLiteral("正在生成报表…"), ProgressWindow::Stop::Allowed);
            const WorkProgress report = progress.callback();
            QVERIFY(report(1, 10));
            // QTRY_VERIFY keeps running the event loop until the dialog shows.
            QTRY_VERIFY(parent.findChild<QProgressDialog *>()->isVisible());
            auto *cancel = parent.findChild<QProgressDialog *>()->findChild<QPushButton *>();
            QVERIFY(cancel);
            QCOMPARE(cancel->text(), QStringLiteral("取消"));
            QVERIFY(cancel->isVisible());
            // The 取消 button must lie wholly inside the dialog, not cut off at its edge.
            QVERIFY(parent.findChild<QProgressDialog *>()->rect().contains(cancel->geometry()));
            cancel->click();
            // After 取消, the next report answers false, which tells the work to stop.
            QVERIFY(!report(2, 10));
            QVERIFY(progress.cancelled());
        }
        // Leaving the block destroys the ProgressWindow, and its dialog goes from the parent with
        // it.
        QVERIFY(!parent.findChild<QProgressDialog *>());

        ProgressWindow progress(&parent, QStringLiteral("打印预览"), QStringLiteral("正在生成报表…"), ProgressWindow::Stop::NotAllowed);
        const WorkProgress report = progress.callback();
        QVERIFY(report(1, 10));
        auto *dialog = parent.findChild<QProgressDialog *>();
        QTRY_VERIFY(dialog->isVisible());
        // With Stop::NotAllowed, the dialog has no push button at all.
        QVERIFY(!dialog->findChild<QPushButton *>());
        dialog->close();
        // Closing the window does not stop the work: the report still answers true.
        QVERIFY(report(2, 10));
        QVERIFY(!progress.cancelled());
    }
};

QTEST_MAIN(TestProgressWindow)
#include "test_progress_window.moc"
