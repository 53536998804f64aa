#pragma once

#include <QString>

class QChart;

namespace vanteo {

struct StatisticsTally;

// A value axis from 0 (or below, for negative values) past the largest value, with ticks at
// whole, round steps: 1, 2 or 5 times a power of ten, at most MaxSteps of them.
struct AxisScale
{
    static constexpr int MaxSteps = 5;
    qreal low = 0;
    qreal high = 1;
    qreal step = 1;
    int tickCount() const { return int((high - low) / step + 0.5) + 1; }
};
AxisScale RoundScale(qreal least, qreal largest);

// The charts of the statistics window, built from a tally without any window.
// The stage funnel: appointed and passed for 科目1, 桩考, 场地, 路考, as bars.
QChart *StageFunnelChart(const StatisticsTally &tally);
// Registrations (bars) and fees (a line on its own axis) per registration month.
QChart *MonthChart(const StatisticsTally &tally);

// Writes a chart's picture as PNG or, for a name ending in .pdf, as a one-page PDF; nothing is
// left behind when the write fails (error then says why).
bool SaveChartPicture(QChart *chart, const QString &path, QString *error);

} // namespace vanteo
