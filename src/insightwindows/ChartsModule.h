#pragma once

#include <QString>

class QWidget;

namespace vanteo {

struct StatisticsTally;

// The functions of the charts module (Qt Charts and what it loads); see data/FeatureModule.h.
struct ChartsModule
{
    static constexpr const char *FileName = "vanteo-charts";
    static constexpr const char *FeatureName = "图表";
    static constexpr int Version = 1;

    int version;
    // A view for one chart, a child of parent; it shows nothing until a chart is put in it.
    QWidget *(*createView)(QWidget *parent);
    // Puts the stage funnel or the month chart of the tally in the view, dropping the old one.
    void (*showStageFunnel)(QWidget *view, const StatisticsTally &tally);
    void (*showMonths)(QWidget *view, const StatisticsTally &tally);
    // SaveChartPicture of the view's chart.
    bool (*savePicture)(QWidget *view, const QString &path, QString *error);
};

} // namespace vanteo
