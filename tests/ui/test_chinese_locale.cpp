// Qt's own texts and dates in Chinese, whatever the machine's locale.
#include "ui/ChineseLocale.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>

using namespace vanteo;

class TestChineseLocale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The machine speaks English; the program must not.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // This runs after the default locale has been set to English, so the checks below show
        // that UseChineseLocale overrides the machine's locale instead of taking it over.
        QVERIFY(UseChineseLocale(*qApp));
    }

    void dialogButtonsAreChinese_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("text");
        QTest::newRow("OK") << int(QDialogButtonBox::Ok) << QStringLiteral("确定");
        QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("取消");
        QTest::newRow("Yes") << int(QDialogButtonBox::Yes) << QStringLiteral("是");
        QTest::newRow("No") << int(QDialogButtonBox::No) << QStringLiteral("否");
    }

    void dialogButtonsAreChinese()
    {
        QFETCH(int, button);
        QFETCH(QString, text);
        // The int column holds one StandardButton flag, so the box is built with that single
        // button.
        QDialogButtonBox box{QDialogButtonBox::StandardButtons(button)};
        // startsWith lets a button text pass when it has more after the expected word.
        QVERIFY(box.button(QDialogButtonBox::StandardButton(button))->text().startsWith(text));
    }

    void calendarNamesAreChinese()
    {
        QCalendarWidget calendar;
        // Month 3 and day 1 are March and Monday. The calendar picks up the locale that
        // initTestCase set.
        QCOMPARE(calendar.locale().monthName(3), QStringLiteral("三月"));
        QCOMPARE(calendar.locale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    }
};

// QTEST_MAIN builds the QApplication that initTestCase passes to UseChineseLocale.
QTEST_MAIN(TestChineseLocale)
#include "test_chinese_locale.moc"
