/*
 * Loads the charts module through LoadModule when the view is built. It places either the module's
 * view or a centred label giving the load failure in the same layout slot. showTally and
 * savePicture call the module's functions only when it loaded. Otherwise showTally does nothing
 * and savePicture reports the stored failure.
 */
#include "insightwindows/StatisticsChartView.h"

#include "insightwindows/ChartsModule.h"
#include "data/FeatureModule.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vanteo {

StatisticsChartView::StatisticsChartView(Chart chart, QWidget *parent) : QWidget(parent), m_chart(chart)
{
    auto *layout = new QVBoxLayout(this);
    // Zero margins let the chart or the label fill the whole widget.
    layout->setContentsMargins(0, 0, 0, 0);
    m_module = LoadModule<ChartsModule>(&m_failure);
    if (m_module) {
        m_view = m_module->createView(this);
    } else {
        auto *label = new QLabel(m_failure, this);
        label->setObjectName(QStringLiteral("图表无法加载"));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        m_view = label;
    }
    layout->addWidget(m_view);
}

void StatisticsChartView::showTally(const StatisticsTally &tally)
{
    if (!m_module)
        return;
    // m_chart, fixed at construction, decides which of the two charts the tally draws.
    if (m_chart == Chart::StageFunnel)
        m_module->showStageFunnel(m_view, tally);
    else
        m_module->showMonths(m_view, tally);
}

bool StatisticsChartView::savePicture(const QString &path, QString *error) const
{
    // error is written without a null check, so callers must always pass one.
    if (!m_module) {
        *error = m_failure;
        return false;
    }
    return m_module->savePicture(m_view, path, error);
}

} // namespace vanteo
