// The charts module: the statistics window's charts, with Qt Charts loaded only when it opens.
#include "insightwindows/ChartsModule.h"
#include "insightwindows/StatisticsCharts.h"

#include <QChart>
#include <QChartView>

namespace vanteo {
namespace {

QWidget *createView(QWidget *parent)
{
    auto *view = new QChartView(parent);
    view->setRenderHint(QPainter::Antialiasing);
    return view;
}

void showChart(QWidget *view, QChart *chart)
{
    auto *chartView = static_cast<QChartView *>(view);
    // The view owns the chart it shows but hands the old one back instead of deleting it.
    QChart *old = chartView->chart();
    chartView->setChart(chart);
    delete old;
}

void showStageFunnel(QWidget *view, const StatisticsTally &tally)
{
    showChart(view, StageFunnelChart(tally));
}

void showMonths(QWidget *view, const StatisticsTally &tally)
{
    showChart(view, MonthChart(tally));
}

bool savePicture(QWidget *view, const QString &path, QString *error)
{
    return SaveChartPicture(static_cast<QChartView *>(view)->chart(), path, error);
}

constexpr ChartsModule table{ChartsModule::Version, createView, showStageFunnel, showMonths, savePicture};

} // namespace
} // namespace vanteo

extern "C" Q_DECL_EXPORT const void *vanteo_module_entry()
{
    return &vanteo::table;
}
