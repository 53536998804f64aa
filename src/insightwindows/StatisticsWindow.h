#pragma once

#include "insight/Statistics.h"

#include <QDialog>
#include <QStringList>

#include <vector>

class QLabel;
class QListWidget;
class QTabWidget;

namespace vanteo {

class RecordListModel;
class RecordListView;
class StatisticsChartView;

// "统计分析": the statistics of the registers ticked in its list (the open one to begin with),
// counted as one: the stage funnel and the months as charts, and tables by stage, 车型, 教练员,
// 招生员 and 登记月份. Tables export and print as every list does (the main window answers the
// requests); charts are saved as PNG or PDF.
class StatisticsWindow : public QDialog
{
    Q_OBJECT

public:
    // registers: the addresses of the registers that may be chosen (files, server intakes);
    // current is ticked.
    StatisticsWindow(const QStringList &registers, const QString &current, QWidget *parent);

    // Counts the ticked registers anew and shows the figures; a register that cannot be read is
    // named in the summary and left out.
    void tallyChosen();
    const StatisticsTally &tally() const { return m_tally; }
    // The table on show on the current page.
    RecordListView *currentTable() const;

Q_SIGNALS:
    void exportRequested(vanteo::RecordListModel *list);
    void printRequested(vanteo::RecordListView *list);

private:
    RecordListView *addTable(const QString &page, const QStringList &titles, StatisticsChartView *chart);
    void showTables();
    void saveChart();

    QStringList m_registers;
    StatisticsTally m_tally;
    QListWidget *m_choice;
    QLabel *m_summary;
    QTabWidget *m_pages;
    StatisticsChartView *m_funnel;
    StatisticsChartView *m_months;
    std::vector<RecordListView *> m_tables;
};

} // namespace vanteo
