#pragma once

#include <QString>

class QChart;

namespace vanteo {

struct StatisticsTally;

// The charts of the statistics window, built from a tally without any window.
// The stage funnel: appointed and passed for 科目1, 桩考, 场地, 路考, as bars.
QChart *StageFunnelChart(const StatisticsTally &tally);
// Registrations (bars) and fees (a line on its own axis) per registration month.
QChart *MonthChart(const StatisticsTally &tally);

// Writes a chart's picture as PNG or, for a name ending in .pdf, as a one-page PDF; nothing is
// left behind when the write fails (error then says why).
bool SaveChartPicture(QChart *chart, const QString &path, QString *error);

} // namespace vanteo
