/*
 * Draws the two statistics charts with Qt Charts and saves a chart as PNG or PDF. RoundScale picks
 * the rounded range and step that both kinds of value axis use. StageFunnelChart pairs appointment
 * and pass counts for each stage. MonthChart draws registrations as bars and fee totals as a line
 * on a second axis. SaveChartPicture renders the chart's own area of its scene through a
 * QSaveFile, so a failed paint or write leaves any existing file as it was.
 */
#include "insightwindows/StatisticsCharts.h"

#include "insight/Statistics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QLineSeries>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace vanteo {

AxisScale RoundScale(qreal least, qreal largest)
{
    AxisScale scale;
    // The range always includes zero, so bars and the fee line are measured from the zero line.
    least = std::min<qreal>(least, 0);
    largest = std::max<qreal>(largest, 0);
    // The span is at least 1, so an all-zero tally still gets a range.
    const qreal span = std::max<qreal>(largest - least, 1);
    // The least round step that covers the span in MaxSteps steps; never below 1, as counts and
    // amounts are shown whole.
    for (qreal power = 1;; power *= 10) {
        // Steps are tried as 1, 2, 5, 10, 20, 50 and so on. For largest 37, step 5 gives 0 to 40.
        for (const qreal factor : {1, 2, 5}) {
            scale.step = factor * power;
            // low rounds down and high rounds up: least -130 with step 50 gives low -150.
            scale.low = std::floor(least / scale.step) * scale.step;
            // high lies at least one step above low, so a range of 0 to 0 with step 1 becomes 0 to
            // 1.
            scale.high = std::max(std::ceil(largest / scale.step) * scale.step, scale.low + scale.step);
            if (scale.tickCount() - 1 <= AxisScale::MaxSteps)
                return scale;
        }
    }
}

namespace {

QValueAxis *roundAxis(qreal least, qreal largest, const QString &title)
{
    const AxisScale scale = RoundScale(least, largest);
    auto *axis = new QValueAxis;
    axis->setRange(scale.low, scale.high);
    axis->setTickCount(scale.tickCount());
    // Labels are printed as whole numbers, which matches a step of at least 1.
    axis->setLabelFormat(QStringLiteral("%d"));
    axis->setTitleText(title);
    return axis;
}

QValueAxis *countAxis(qreal largest, const QString &title)
{
    // Count axes start at zero and grow only upward.
    return roundAxis(0, largest, title);
}

} // namespace

QChart *StageFunnelChart(const StatisticsTally &tally)
{
    auto *appointed = new QBarSet(QStringLiteral("预约人数"));
    auto *passed = new QBarSet(QStringLiteral("合格人数"));
    QStringList stages;
    qreal largest = 0;
    // Categories follow Stages() order, so bar i of both sets belongs to stage i.
    for (int i = 0; i < StageCount; ++i) {
        stages.append(Stages()[i].stage);
        *appointed << qreal(tally.all.appointed[i]);
        *passed << qreal(tally.all.passed[i]);
        // The largest value is taken over both sets, so the taller of the two bars fits on the
        // axis.
        largest = std::max({largest, qreal(tally.all.appointed[i]), qreal(tally.all.passed[i])});
    }
    auto *series = new QBarSeries;
    series->append(appointed);
    series->append(passed);
    series->setLabelsVisible(true);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("考试阶段：预约与合格"));
    chart->addSeries(series);
    auto *categories = new QBarCategoryAxis;
    categories->append(stages);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    QValueAxis *counts = countAxis(largest, QStringLiteral("人数"));
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

QChart *MonthChart(const StatisticsTally &tally)
{
    // Months come in OrderedGroups' order. Bar i and line point x = i both sit on category i.
    const QStringList months = OrderedGroups(tally, Dimension::Month);
    const QMap<QString, GroupCounts> &byMonth = tally.groupsOf(Dimension::Month);
    auto *registered = new QBarSet(QStringLiteral("登记人数"));
    auto *fees = new QLineSeries;
    fees->setName(QStringLiteral("交费金额合计"));
    qreal largestCount = 0, largestFee = 0, leastFee = 0;
    for (int i = 0; i < months.size(); ++i) {
        // Reading through a const QMap gives a default GroupCounts for a month missing from the
        // map, without inserting it.
        const GroupCounts &counts = byMonth[months[i]];
        *registered << qreal(counts.count);
        fees->append(i, qreal(counts.fee));
        largestCount = std::max(largestCount, qreal(counts.count));
        largestFee = std::max(largestFee, qreal(counts.fee));
        // leastFee starts at 0, so only negative totals lower the fee axis.
        leastFee = std::min(leastFee, qreal(counts.fee));
    }
    auto *bars = new QBarSeries;
    bars->append(registered);

    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("每月登记人数与交费金额"));
    chart->addSeries(bars);
    chart->addSeries(fees);
    auto *categories = new QBarCategoryAxis;
    categories->append(months);
    // Upright, a month's label has only its bar's width and is cut down to "201…"; turned, it
    // has the height under the chart.
    categories->setLabelsAngle(-90);
    chart->addAxis(categories, Qt::AlignBottom);
    bars->attachAxis(categories);
    fees->attachAxis(categories);
    QValueAxis *counts = countAxis(largestCount, QStringLiteral("人数"));
    chart->addAxis(counts, Qt::AlignLeft);
    bars->attachAxis(counts);
    // Fees get their own axis on the right, which can go below zero, while counts stay on the left
    // from zero.
    QValueAxis *amounts = roundAxis(leastFee, largestFee, QStringLiteral("元"));
    chart->addAxis(amounts, Qt::AlignRight);
    fees->attachAxis(amounts);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

bool SaveChartPicture(QChart *chart, const QString &path, QString *error)
{
    // The chart is painted in a scene of its own size, whatever view shows it now.
    const QSizeF size = chart->size().isEmpty() ? QSizeF(800, 500) : chart->size();
    const auto paint = [chart, size](QPainter &painter, const QRectF &target) {
        painter.setRenderHint(QPainter::Antialiasing);
        // Only the scene rectangle at the chart's position is rendered, so other items in the
        // scene are left out.
        chart->scene()->render(&painter, target, QRectF(chart->pos(), size));
    };
    // The lambda above only runs after this check, so a missing scene is never dereferenced, and
    // no file is opened for it.
    if (!chart->scene()) {
        *error = QStringLiteral("图表还没有显示");
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    bool painted = false;
    // The extension is matched without regard to case. Any other name, .jpg for example, is
    // written as PNG.
    if (path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) {
        QPdfWriter writer(&file);
        writer.setTitle(chart->title());
        writer.setPageOrientation(QPageLayout::Landscape);
        QPainter painter;
        if (painter.begin(&writer)) {
            const QRectF page(QPointF(0, 0), QSizeF(painter.viewport().size()));
            // The chart is scaled into the landscape page keeping its aspect ratio, and placed at
            // the top left.
            const QSizeF fitted = size.scaled(page.size(), Qt::KeepAspectRatio);
            paint(painter, QRectF(page.topLeft(), fitted));
            painted = painter.end();
        }
    } else {
        // The image is twice the chart size each way: 800 by 500 gives 1600 by 1000 pixels.
        QImage image(size.toSize() * 2, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so it is filled white before painting.
        image.fill(Qt::white);
        QPainter painter(&image);
        paint(painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
        painter.end();
        painted = image.save(&file, "PNG");
    }
    if (!painted) {
        // Cancelling makes the commit below unnecessary and drops the partial output.
        file.cancelWriting();
        *error = QStringLiteral("无法画出图表");
        return false;
    }
    // Only here does the written file replace whatever was at path.
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace vanteo
