// The tool bar's icons load only the sizes drawn, yet must look as the style's own icons do, in
// every size and state a button asks for.

#include "ui/StandardIcon.h"

#include <QApplication>
#include <QTest>

using namespace vanteo;

Q_DECLARE_METATYPE(QStyle::StandardPixmap)
Q_DECLARE_METATYPE(QIcon::Mode)

class TestStandardIcon : public QObject
{
    Q_OBJECT

private slots:
    void drawsAsTheStylesIcon_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("which");
        QTest::addColumn<int>("size");
        QTest::addColumn<QIcon::Mode>("mode");
        QTest::newRow("tool bar size") << QStyle::SP_DialogYesButton << 16 << QIcon::Normal;
        QTest::newRow("disabled") << QStyle::SP_TrashIcon << 16 << QIcon::Disabled;
        // The style's small picture of this one is 24 pixels: scaled down like the style's.
        QTest::newRow("larger small picture") << QStyle::SP_BrowserReload << 16 << QIcon::Normal;
        QTest::newRow("larger than the small picture") << QStyle::SP_FileIcon << 32 << QIcon::Normal;
        QTest::newRow("large and disabled") << QStyle::SP_FileIcon << 64 << QIcon::Disabled;
    }

    void drawsAsTheStylesIcon()
    {
        QFETCH(QStyle::StandardPixmap, which);
        QFETCH(int, size);
        QFETCH(QIcon::Mode, mode);
        const QIcon styles = QApplication::style()->standardIcon(which);
        const QIcon own = StandardIcon(which);
        QVERIFY(!own.isNull());
        QCOMPARE(own.actualSize(QSize(size, size), mode), styles.actualSize(QSize(size, size), mode));
        QCOMPARE(own.pixmap(size, mode).toImage(), styles.pixmap(size, mode).toImage());
    }
};

QTEST_MAIN(TestStandardIcon)
#include "test_standard_icon.moc"
