/*
 * Builds the statistics dialog: a checkable list of register addresses on the left, and a summary
 * line and tabbed pages on the right, with one table per page and charts on the stage and month
 * pages. The constructor adds the pages in a fixed order, so tab index i shows m_tables[i]: index
 * 0 is the stage table and index k+1 is the table of groupedPages[k]. tallyChosen, showTables and
 * currentTable all rely on that match. tallyChosen empties the shared m_tally, adds every ticked
 * register that opens into it, writes the summary, and then showTables refills every table and
 * both charts from the tally. Export and print pass the current page's table out through signals,
 * and saveChart writes the current page's chart.
 */
#include "insightwindows/StatisticsWindow.h"

#include "data/DatabaseConnection.h"
#include "data/RegisterAddress.h"
#include "data/RunDirectory.h"
#include "insightwindows/StatisticsChartView.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "ui/Dialogs.h"
#include "ui/MessageBox.h"
#include "ui/ScreenPlacement.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace vanteo {

namespace {

// The pages in order: the stage page, then one per grouping.
constexpr Dimension groupedPages[] = {Dimension::Vehicle, Dimension::Instructor, Dimension::Recruiter, Dimension::Month};

// Copies each row's cells into a ListRow and replaces the model's rows as a whole, so rows from an
// earlier tally never linger. It then fits the columns to the new contents; an empty rows vector
// leaves the table empty.
void fill(RecordListView *table, const std::vector<QStringList> &rows)
{
    std::vector<ListRow> listRows;
    for (const QStringList &cells : rows) {
        ListRow row;
        for (const QString &cell : cells)
            row.append(cell);
        listRows.push_back(std::move(row));
    }
    table->listModel()->setRows(std::move(listRows));
    table->fitAllColumns();
}

// autoDefault is off, so the button does not become the dialog's default button when it gets
// focus. The object name is "按钮" followed by the caption.
QPushButton *button(QWidget *parent, QBoxLayout *row, const QString &caption)
{
    auto *created = new QPushButton(caption, parent);
    created->setObjectName(QStringLiteral("按钮") + caption);
    created->setAutoDefault(false);
    row->addWidget(created);
    return created;
}

} // namespace

StatisticsWindow::StatisticsWindow(const QStringList &registers, const QString &current, QWidget *parent)
    : QDialog(parent), m_registers(registers), m_choice(new QListWidget(this)), m_summary(new QLabel(this)),
      m_pages(new QTabWidget(this)), m_funnel(new StatisticsChartView(StatisticsChartView::Chart::StageFunnel, this)),
      m_months(new StatisticsChartView(StatisticsChartView::Chart::Months, this))
{
    setObjectName(QStringLiteral("统计分析"));
    setWindowTitle(QStringLiteral("统计分析"));
    setAttribute(Qt::WA_DeleteOnClose);
    PlaceWindow(this, QSize(1000, 680));

    m_choice->setObjectName(QStringLiteral("登记册列表"));
    // Items are made in the order of registers, so item i stands for m_registers[i]; tallyChosen
    // uses that index. The tooltip keeps the full address next to the display name.
    for (const QString &address : registers) {
        auto *item = new QListWidgetItem(RegisterAddress::parse(address).displayName(), m_choice);
        item->setToolTip(address);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Only the item whose address equals current is ticked. If current is not among the
        // registers, nothing is ticked and the first tally shows the prompt to choose.
        item->setCheckState(address == current ? Qt::Checked : Qt::Unchecked);
    }
    m_summary->setObjectName(QStringLiteral("概要"));
    m_summary->setWordWrap(true);
    m_pages->setObjectName(QStringLiteral("统计页"));

    QStringList stageTitles{QStringLiteral("科目"), QStringLiteral("预约人数"), QStringLiteral("合格人数"), QStringLiteral("合格率")};
    // The stage page is added first, so it is tab 0 and m_tables[0]. saveChart and showTables
    // depend on this.
    addTable(QStringLiteral("考试阶段"), stageTitles, m_funnel);
    // Only the month page gets a chart (m_months); the vehicle, instructor and recruiter pages are
    // tables alone.
    for (const Dimension dimension : groupedPages)
        addTable(DimensionText(dimension), QStringList{DimensionText(dimension)} + MeasureNames(dimension),
                 dimension == Dimension::Month ? m_months : nullptr);

    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("统计的数据库（可多选）："), this));
    left->addWidget(m_choice, 1);
    auto *leftButtons = new QHBoxLayout;
    left->addLayout(leftButtons);
    connect(button(this, leftButtons, QStringLiteral("统计")), &QPushButton::clicked, this, &StatisticsWindow::tallyChosen);

    auto *right = new QVBoxLayout;
    right->addWidget(m_summary);
    right->addWidget(m_pages, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    connect(button(this, buttons, QStringLiteral("导出")), &QPushButton::clicked, this,
            [this] { Q_EMIT exportRequested(currentTable()->listModel()); });
    connect(button(this, buttons, QStringLiteral("打印")), &QPushButton::clicked, this,
            [this] { Q_EMIT printRequested(currentTable()); });
    connect(button(this, buttons, QStringLiteral("保存图表")), &QPushButton::clicked, this, &StatisticsWindow::saveChart);
    connect(button(this, buttons, QStringLiteral("关闭")), &QPushButton::clicked, this, &QDialog::close);
    right->addLayout(buttons);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right, 4);
    // Runs after every table and chart exists, because showTables fills all of them; the window
    // opens already counted.
    tallyChosen();
}

// The model is parented to the window. The table is pushed to m_tables in the same order its tab
// is added. A page with a chart becomes a vertical splitter with the chart above the table,
// stretched 3 to 2.
RecordListView *StatisticsWindow::addTable(const QString &page, const QStringList &titles, StatisticsChartView *chart)
{
    auto *table = new RecordListView(new RecordListModel(titles, this), this);
    table->setObjectName(QStringLiteral("表") + page);
    m_tables.push_back(table);
    if (!chart) {
        m_pages->addTab(table, page);
        return table;
    }
    chart->setObjectName(QStringLiteral("图") + page);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(chart);
    split->addWidget(table);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    m_pages->addTab(split, page);
    return table;
}

RecordListView *StatisticsWindow::currentTable() const
{
    // currentIndex is -1 when no tab is current; clamping it to 0 then gives the stage table.
    return m_tables[std::size_t(std::max(m_pages->currentIndex(), 0))];
}

void StatisticsWindow::tallyChosen()
{
    // Starts from an empty tally, so registers that have been unticked drop out; each register
    // counted adds into the same tally.
    m_tally = {};
    QStringList counted, unread;
    for (int i = 0; i < m_choice->count(); ++i) {
        if (m_choice->item(i)->checkState() != Qt::Checked)
            continue;
        DatabaseConnection connection;
        // A register counts only when it both opens and tallies; otherwise its display name is
        // listed as unread.
        if (connection.open(m_registers[i]) && TallyRegister(connection, m_tally))
            counted.append(m_choice->item(i)->text());
        else
            unread.append(m_choice->item(i)->text());
    }
    // With two registers A and B counted, for example, this reads "A、B：共 …", followed by the
    // combined totals of both.
    QString summary = counted.isEmpty()
        ? QStringLiteral("请在左边选择要统计的数据库.")
        : QStringLiteral("%1：共 %2 人，交费金额合计 %3 元，学杂费合计 %4 元，出证 %5 人.")
              .arg(counted.join(QStringLiteral("、")))
              .arg(m_tally.all.count)
              .arg(m_tally.all.fee)
              .arg(m_tally.all.miscFee)
              .arg(m_tally.all.issued);
    if (!unread.isEmpty())
        summary += QStringLiteral(" 无法读取：%1.").arg(unread.join(QStringLiteral("、")));
    m_summary->setText(summary);
    showTables();
}

void StatisticsWindow::showTables()
{
    std::vector<QStringList> stageRows;
    // One row per stage: its name, the appointed and passed counts, and the rate RateText makes
    // from passed over appointed.
    for (int i = 0; i < StageCount; ++i)
        stageRows.push_back({Stages()[i].stage, QString::number(m_tally.all.appointed[i]), QString::number(m_tally.all.passed[i]),
                             RateText(m_tally.all.passed[i], m_tally.all.appointed[i])});
    fill(m_tables[0], stageRows);
    // The table index is page + 1, because m_tables[0] holds the stage table.
    for (std::size_t page = 0; page < std::size(groupedPages); ++page) {
        const Dimension dimension = groupedPages[page];
        std::vector<QStringList> rows;
        for (const QString &group : OrderedGroups(m_tally, dimension))
            rows.push_back(QStringList{group} + MeasureValues(dimension, m_tally.groupsOf(dimension)[group]));
        fill(m_tables[page + 1], rows);
    }
    m_funnel->showTally(m_tally);
    m_months->showTally(m_tally);
}

void StatisticsWindow::saveChart()
{
    // Tab 0 holds m_funnel. Any other page has a chart only when its widget (the month page's
    // splitter) contains m_months; a plain table page gives null.
    const StatisticsChartView *view = m_pages->currentIndex() == 0 ? m_funnel
        : m_pages->currentWidget()->isAncestorOf(m_months) ? m_months
                                                           : nullptr;
    if (!view) {
        MessageBox::show(this, QStringLiteral("这一页没有图表，请切换到“考试阶段”或“登记月份”."), QStringLiteral("操作提示"),
                         MessageBox::Icon::Information);
        return;
    }
    const QString path = Dialogs::getSaveFileName(this, QStringLiteral("保存图表"), RunDirectory(),
                                                  QStringLiteral("PNG 图片 (*.png);;PDF 文件 (*.pdf)"));
    // An empty path ends the save here, with nothing written and no message.
    if (path.isEmpty())
        return;
    QString error;
    if (!view->savePicture(path, &error)) {
        MessageBox::show(this, QStringLiteral("图表没有保存：%1").arg(error), QStringLiteral("保存失败"), MessageBox::Icon::Warning);
        return;
    }
    MessageBox::show(this, QStringLiteral("图表已保存到“%1”.").arg(QDir::toNativeSeparators(path)), QStringLiteral("保存成功"),
                     MessageBox::Icon::Information);
}

} // namespace vanteo
