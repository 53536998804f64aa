// Windows lie on the screen with their frame: the fitting itself, and a real window placed
// over its parent.
#include "ui/ScreenPlacement.h"

#include <QDialog>
#include <QScreen>
#include <QTest>

using namespace vanteo;

class TestScreenPlacement : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitOnScreen_data()
    {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QMargins>("frame");
        QTest::addColumn<QRect>("fitted");
        const QMargins frame(4, 20, 4, 4);
        // The screen is 1024x738 (a 30-pixel panel below).
        QTest::newRow("inside stays") << QRect(100, 50, 600, 400) << frame << QRect(100, 50, 600, 400);
        QTest::newRow("caption above the top") << QRect(61, 14, 900, 700) << frame << QRect(61, 20, 900, 700);
        QTest::newRow("taller than the screen") << QRect(61, 14, 900, 800) << frame << QRect(61, 20, 900, 714);
        QTest::newRow("wider than the screen") << QRect(-50, 100, 1100, 500) << frame << QRect(4, 100, 1016, 500);
        QTest::newRow("past the right and bottom") << QRect(500, 400, 600, 400) << frame << QRect(420, 334, 600, 400);
        QTest::newRow("no frame") << QRect(-10, -10, 900, 700) << QMargins() << QRect(0, 0, 900, 700);
    }
    void fitOnScreen()
    {
        QFETCH(QRect, geometry);
        QFETCH(QMargins, frame);
        QFETCH(QRect, fitted);
        const QRect screen(0, 0, 1024, 738);
        const QRect result = FitOnScreen(geometry, frame, screen);
        QCOMPARE(result, fitted);
        QVERIFY(screen.contains(result.marginsAdded(frame)));
    }

    // A window asking for more than the screen has gets what there is, centred over its parent
    // where that leaves it on the screen.
    void placedWindowLiesOnItsParentsScreen_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::newRow("smaller than the screen") << QSize(300, 200);
        QTest::newRow("larger than the screen") << QSize(5000, 4000);
    }
    void placedWindowLiesOnItsParentsScreen()
    {
        QFETCH(QSize, wanted);
        QWidget parent;
        const QRect area = parent.screen()->availableGeometry();
        parent.setGeometry(QRect(area.topLeft() + QPoint(10, 10), QSize(400, 300)));
        parent.show();
        QDialog window(&parent);
        PlaceWindow(&window, wanted);
        window.show();
        QVERIFY(area.contains(window.frameGeometry()));
        QCOMPARE(window.size(), wanted.boundedTo(area.marginsRemoved(WindowFrameMargins(&parent)).size()));
        if (wanted.width() < area.width() / 2)
            QCOMPARE(window.geometry().center(), parent.geometry().center());
    }
};

QTEST_MAIN(TestScreenPlacement)
#include "test_screen_placement.moc"
