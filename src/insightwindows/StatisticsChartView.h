#pragma once

#include <QWidget>

namespace vanteo {

struct ChartsModule;
struct StatisticsTally;

// One chart of the statistics window, drawn by the charts module, which is loaded when the first
// chart view is made. Without the module the view says why in place of the chart, and the
// window's tables work as ever.
class StatisticsChartView : public QWidget
{
    Q_OBJECT

public:
    enum class Chart { StageFunnel, Months };

    StatisticsChartView(Chart chart, QWidget *parent);

    void showTally(const StatisticsTally &tally);
    // The chart on show as PNG or, for a name ending in .pdf, as PDF; false with the reason.
    bool savePicture(const QString &path, QString *error) const;

private:
    Chart m_chart;
    const ChartsModule *m_module = nullptr;
    // The module's view, or the label that says why there is none.
    QWidget *m_view = nullptr;
    QString m_failure;
};

} // namespace vanteo
