// The stored print settings and the plain choices the setup window hands to a report.
#include "reports/PrintChoices.h"
#include "reports/PrintSettings.h"
#include "support/TestRunDirectory.h"

#include <QDir>
#include <QSettings>
#include <QTest>

using namespace vanteo;

namespace {

// The INI file the settings are kept in, under XDG_CONFIG_HOME; the tests open it directly to
// check how values are written and to change the ID mark by hand.
QString storeFile()
{
    return QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("software/打印设置.ini"));
}

} // namespace

class TestPrintSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stored settings include an empty font size and a zero colour, so the round trip shows
    // that those values come back as written rather than being dropped.
    void settingsRoundTrip()
    {
        test::TestRunDirectory run;
        PrintSettings stored;
        stored.title = QStringLiteral("学员名单");
        stored.remark = QStringLiteral("第一行\n第二行");
        stored.pageNumberPosition = 5;
        stored.paper = 2;
        stored.fontSize = QString();
        stored.rowsPerPage = QStringLiteral("20");
        stored.sequenceColumn = true;
        stored.orientation = 0;
        stored.byColumns = true;
        stored.rowHeaderColour = 0x010203;
        stored.evenColumnColour = 0;
        stored.titleColour = 0x2010C8;
        // Passing true keeps the settings: the ID mark is set so that LoadPrintSettings returns
        // them.
        SavePrintSettings(stored, true);
        QCOMPARE(LoadPrintSettings(), std::optional(stored));

        QSettings file(storeFile(), QSettings::IniFormat);
        // Booleans are written as the texts 真 and 假, and 自定义行 is written even though byRows was
        // left false.
        QCOMPARE(file.value(QStringLiteral("增加序号")).toString(), QStringLiteral("真"));
        QCOMPARE(file.value(QStringLiteral("自定义行")).toString(), QStringLiteral("假"));
        // Colours are written as plain integers, in the same byte order the program holds them.
        QCOMPARE(file.value(QStringLiteral("行标")).toInt(), 0x010203);
        QCOMPARE(file.value(QStringLiteral("标题字色")).toInt(), 0x2010C8);

        // Not kept: only the mark changes; the older values stay behind it.
        PrintSettings other;
        other.title = QStringLiteral("另一个");
        SavePrintSettings(other, false);
        QCOMPARE(LoadPrintSettings(), std::nullopt);
        // This QSettings object read the file before the second save, so sync reloads it to see
        // the ID that save wrote.
        file.sync();
        QCOMPARE(file.value(QStringLiteral("ID")).toInt(), 0);
        file.setValue(QStringLiteral("ID"), 1);
        // sync writes the hand-set ID to disk so that LoadPrintSettings, reading the file on its
        // own, sees it.
        file.sync();
        QCOMPARE(LoadPrintSettings()->title, stored.title);
    }

    void missingValuesReadAsZeroOrEmpty()
    {
        test::TestRunDirectory run;
        // With no file at all, nothing is loaded.
        QCOMPARE(LoadPrintSettings(), std::nullopt);
        // Only the ID mark is written; every other key is absent from the file.
        QSettings(storeFile(), QSettings::IniFormat).setValue(QStringLiteral("ID"), 1);
        const auto loaded = LoadPrintSettings();
        QVERIFY(loaded);
        QCOMPARE(loaded->fontSize, QString());
        QCOMPARE(loaded->paper, 0);
        QCOMPARE(loaded->pageNumberPosition, 0);
        QCOMPARE(loaded->orientation, 0);
        QCOMPARE(loaded->oddRowColour, 0);
        QCOMPARE(loaded->titleColour, 0); // a file from before the title colour: black
        QVERIFY(!loaded->sequenceColumn && !loaded->palette);
    }

    void requestFields_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<int>("bodyFontSize");
        // Empty text gives no row limit (0) and a body size taken from the list font: 29 for the 9
        // pt font passed here.
        QTest::newRow("empty") << QString() << 0 << 29; // 9 pt list font
        QTest::newRow("whole") << QStringLiteral("45") << 45 << 45;
        // Both fields cut the fraction off rather than rounding, so 33.9 gives 33 and -5.5 gives
        // -5.
        QTest::newRow("fraction truncated") << QStringLiteral("33.9") << 33 << 33;
        QTest::newRow("negative toward zero") << QStringLiteral("-5.5") << -5 << -5;
        // Text that is not a number gives 0 for both fields, unlike empty text, which falls back
        // to the list font.
        QTest::newRow("not a number") << QStringLiteral("abc") << 0 << 0;
    }

    void requestFields()
    {
        QFETCH(QString, text);
        QFETCH(int, rowsPerPage);
        QFETCH(int, bodyFontSize);
        QCOMPARE(RowsPerPage(text), rowsPerPage);
        QCOMPARE(BodyFontSize(text, 9.0), bodyFontSize);
    }

    void dateLineAndTitleFont()
    {
        // The month and day are written without leading zeros.
        QCOMPARE(PrintDateLine(QDate(2024, 3, 5)), QStringLiteral("打印日期:2024年3月5日"));
        QCOMPARE(PrintDateLine(QDate(2023, 12, 25)), QStringLiteral("打印日期:2023年12月25日"));
        QFont font(QStringLiteral("黑体"), 12);
        font.setBold(true);
        const TitleFont title = TitleFontOf(font, 0x3366CC);
        QCOMPARE(title.name, QStringLiteral("黑体"));
        // The colour is written as the decimal text of the integer: 0x3366CC is 3368652.
        QCOMPARE(title.colour, QStringLiteral("3368652"));
        QCOMPARE(title.bold, QStringLiteral("1"));
        // The size is 3.3 times the point size: 12 pt gives 39.6, and requestCarriesTheChoices
        // shows 20 pt giving 66.
        QCOMPARE(title.size, QStringLiteral("39.6"));
        // The default title font in black gives the same size and colour texts as a
        // default-constructed TitleFont.
        QCOMPARE(TitleFontOf(DefaultTitleFont(), 0).size, TitleFont().size);
        QCOMPARE(TitleFontOf(DefaultTitleFont(), 0).colour, TitleFont().colour);
    }

    void colourScheme_data()
    {
        QTest::addColumn<QList<bool>>("choice"); // 默认色, 自配色, 自定义行, 自定义列
        QTest::addColumn<QList<int>>("scheme");
        // With nothing chosen, the scheme is the same all-zero one as choosing no colours.
        QTest::newRow("nothing chosen") << QList<bool>{false, false, false, false} << QList<int>{0, 0, 0, 0};
        QTest::newRow("no colours") << QList<bool>{true, false, false, false} << QList<int>{0, 0, 0, 0};
        // The palette uses fixed header and row colours and ignores the six colours set on the
        // settings.
        QTest::newRow("palette") << QList<bool>{false, true, false, false}
                                 << QList<int>{1, PaletteHeaderColour, PaletteRowColour, 0};
        // Rows take mode 2 with the row header, odd and even row colours; columns take mode 3 with
        // the three column colours.
        QTest::newRow("by rows") << QList<bool>{false, false, true, false} << QList<int>{2, 1, 2, 3};
        QTest::newRow("by columns") << QList<bool>{false, false, false, true} << QList<int>{3, 4, 5, 6};
        // When several flags are set, noColours is checked first and decides the scheme.
        QTest::newRow("no colours wins over rows") << QList<bool>{true, false, true, false} << QList<int>{0, 0, 0, 0};
    }

    void colourScheme()
    {
        QFETCH(QList<bool>, choice);
        QFETCH(QList<int>, scheme);
        PrintSettings settings;
        settings.noColours = choice[0];
        settings.palette = choice[1];
        settings.byRows = choice[2];
        settings.byColumns = choice[3];
        settings.rowHeaderColour = 1;
        settings.oddRowColour = 2;
        settings.evenRowColour = 3;
        settings.columnHeaderColour = 4;
        settings.oddColumnColour = 5;
        settings.evenColumnColour = 6;
        const ColourScheme got = ColourSchemeOf(settings);
        QCOMPARE((QList<int>{got.mode, got.c1, got.c2, got.c3}), scheme);
    }
};

QTEST_GUILESS_MAIN(TestPrintSettings)
#include "test_print_settings.moc"
