// The statistics window's charts, built from a tally and shown in a view of the window's size.

#include "insight/Statistics.h"
#include "insightwindows/StatisticsCharts.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QDate>
#include <QGraphicsTextItem>
#include <QTest>
#include <QValueAxis>

#include <cmath>
#include <memory>

using namespace vanteo;

namespace {

// 1, 2 or 5 times a power of ten.
bool roundStep(qreal step)
{
    // Scales the step down to its leading factor: for 20, log10 is about 1.3, the floor is 1 and
    // the power 10, so the factor is 2.
    const qreal power = std::pow(10.0, std::floor(std::log10(step)));
    const qreal factor = step / power;
    // Steps under 1 are refused, so 0.5 fails although its factor is 5; qFuzzyCompare absorbs the
    // rounding left by the division.
    return step >= 1 && (qFuzzyCompare(factor, 1.0) || qFuzzyCompare(factor, 2.0) || qFuzzyCompare(factor, 5.0));
}

} // namespace

// Checks the chart MonthChart builds from a tally: its two value axes step at round numbers, and a
// two-year chart at window size shows every month label in full.
class TestStatisticsCharts : public QObject
{
    Q_OBJECT

private slots:
    // Each row sets one month's count and fee; a second month always has count 1 and the least
    // fee, so the axes must span both.
    void valueAxesTickAtRoundNumbers_data()
    {
        QTest::addColumn<qint64>("largestCount");
        QTest::addColumn<qint64>("largestFee");
        QTest::addColumn<qint64>("leastFee");
        QTest::newRow("26 trainees") << qint64(26) << qint64(79977) << qint64(0);
        QTest::newRow("one trainee") << qint64(1) << qint64(3) << qint64(0);
        // All zeros: the axes still need a round step of at least 1, not a zero range.
        QTest::newRow("none") << qint64(0) << qint64(0) << qint64(0);
        QTest::newRow("big register") << qint64(4999) << qint64(12345678) << qint64(0);
        // A negative fee: the fee axis has to reach below zero.
        QTest::newRow("refunds below zero") << qint64(7) << qint64(5000) << qint64(-1230);
    }

    void valueAxesTickAtRoundNumbers()
    {
        QFETCH(qint64, largestCount);
        QFETCH(qint64, largestFee);
        QFETCH(qint64, leastFee);
        StatisticsTally tally;
        // groups is indexed by the Dimension value less one.
        auto &months = tally.groups[int(Dimension::Month) - 1];
        months[QStringLiteral("2019-01")].count = largestCount;
        months[QStringLiteral("2019-01")].fee = largestFee;
        months[QStringLiteral("2019-02")].count = 1;
        months[QStringLiteral("2019-02")].fee = leastFee;
        std::unique_ptr<QChart> chart(MonthChart(tally));
        const QList<QAbstractAxis *> axes = chart->axes(Qt::Vertical);
        // Axis 0 is taken as the count axis and axis 1 as the fee axis, matching the pairs below.
        QCOMPARE(axes.size(), 2);
        const QList<qreal> largest{qreal(largestCount), qreal(largestFee)};
        // The count axis must reach 0 whatever the counts are.
        const QList<qreal> least{0, qreal(leastFee)};
        for (int i = 0; i < 2; ++i) {
            auto *axis = qobject_cast<QValueAxis *>(axes[i]);
            QVERIFY(axis);
            // With n ticks there are n-1 gaps: 0..30 with 4 ticks gives a step of 10.
            const qreal step = (axis->max() - axis->min()) / (axis->tickCount() - 1);
            const QString shown = QStringLiteral("%1..%2 step %3").arg(axis->min()).arg(axis->max()).arg(step);
            QVERIFY2(roundStep(step), qPrintable(shown));
            // Both ends must lie on the step, as in -2000..6000 with 5 ticks, where the step is
            // 2000.
            QVERIFY2(std::fmod(axis->min(), step) == 0 && std::fmod(axis->max(), step) == 0, qPrintable(shown));
            QVERIFY2(axis->min() <= least[i] && axis->max() >= largest[i], qPrintable(shown));
            QVERIFY2(axis->tickCount() <= 6 && axis->tickCount() >= 2, qPrintable(shown));
        }
    }

    // Two years of months in a view the size of the statistics window's chart: every month
    // label shows whole.
    void monthLabelsShowWhole()
    {
        StatisticsTally tally;
        auto &months = tally.groups[int(Dimension::Month) - 1];
        QStringList names;
        // Months 2019-01 through 2020-12, each with a rising count and fee.
        for (int month = 0; month < 24; ++month) {
            const QString name = QDate(2019, 1, 1).addMonths(month).toString(u"yyyy-MM");
            names.append(name);
            months[name].count = month + 1;
            months[name].fee = 1000 * (month + 1);
        }
        QChartView view(MonthChart(tally));
        view.resize(860, 420);
        view.show();
        // Waits until the view is on screen and handles pending events, so the chart has been laid
        // out at this size before its labels are read.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCoreApplication::processEvents();
        QStringList shown;
        // Collects the text of every visible text item; a month label that is cut short or hidden
        // would not match its name.
        for (const QGraphicsItem *item : view.scene()->items()) {
            if (const auto *text = dynamic_cast<const QGraphicsTextItem *>(item); text && text->isVisible())
                shown.append(text->toPlainText());
        }
        for (const QString &name : std::as_const(names))
            QVERIFY2(shown.contains(name), qPrintable(name + QStringLiteral(" not among ") + shown.join(u' ')));
    }
};

// QTEST_MAIN sets up the application that the shown view needs.
QTEST_MAIN(TestStatisticsCharts)
#include "test_statistics_charts.moc"
