/*
 * The trainee list page has a query bar with either a fuzzy condition query or a date-range query,
 * above a list that fills in steps. loadStudentList and runQuery open the first screen of rows in
 * the shared RecordSet and call fillStudentList. A zero-interval single-shot timer then runs
 * readNextRows until the model has shown every row, and finishFill closes the set and emits the
 * statistics. m_listsWholeRegister, m_queryText and m_queryValues record what the list shows, so
 * reloadKeepingView can reread it in a set of its own. A clicked header column is kept for one
 * sort or hide command.
 */
#include "register/StudentListPage.h"

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "data/SnapshotRows.h"
#include "data/SettingsFile.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "lists/SortListByColumn.h"
#include "register/StudentQuery.h"
#include "ui/BusyIndicator.h"
#include "ui/MessageBox.h"
#include "ui/Named.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <limits>

namespace vanteo {


StudentListPage::StudentListPage(DatabaseConnection &connection, RecordSet &records, QWidget *parent)
    : QWidget(parent),
      m_connection(connection),
      m_records(records),
      m_model(new RecordListModel(StudentColumnTitles(), this)),
      m_list(named<RecordListView>(QStringLiteral("超级列表框1"), m_model))
{
    buildQueryBar();
    m_list->setColumnWidths(StudentColumnWidths());

    m_busyPicture = named<BusyIndicator>(QStringLiteral("图片框等待"), this);
    m_busyPicture->setFixedSize(128, 128);
    m_busyPicture->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 2, 2);
    layout->setSpacing(1);
    layout->addWidget(m_queryFrame, 0, Qt::AlignLeft);
    layout->addWidget(m_list, 1);

    // A header click only remembers the column and asks for the column menu; sorting and hiding
    // act on it later.
    connect(m_list, &RecordListView::headerClicked, this, [this](int column) {
        m_selectedHeaderColumn = column;
        Q_EMIT columnMenuRequested();
    });
    connect(m_list, &RecordListView::listRightClicked, this, &StudentListPage::rowMenuRequested);
    connect(m_list, &RecordListView::listDoubleClicked, this, &StudentListPage::viewRequested);

    // Single-shot with a zero interval, each reading step runs after the pending events, so the
    // window stays responsive between chunks.
    m_fillTimer = new QTimer(this);
    m_fillTimer->setSingleShot(true);
    m_fillTimer->setInterval(0);
    connect(m_fillTimer, &QTimer::timeout, this, &StudentListPage::readNextRows);
    connect(m_model, &RecordListModel::snapshotFinished, this, &StudentListPage::finishFill);
}

void StudentListPage::buildQueryBar()
{
    m_queryFrame = named<QGroupBox>(QStringLiteral("分组框1"), this);
    m_queryFrame->setFixedHeight(34);
    m_conditionLabel = named<QLabel>(QStringLiteral("标签1"), QStringLiteral("按条件模糊查询"), m_queryFrame);
    m_fieldBox = named<QComboBox>(QStringLiteral("组合框1"), m_queryFrame);
    m_equalsLabel = named<QLabel>(QStringLiteral("标签5"), QStringLiteral("="), m_queryFrame);
    m_valueBox = named<QLineEdit>(QStringLiteral("编辑框1"), m_queryFrame);
    m_queryButton = named<QPushButton>(QStringLiteral("按钮1"), QStringLiteral("查询"), m_queryFrame);
    m_timeLabel = named<QLabel>(QStringLiteral("标签3"), QStringLiteral("按时间精确查询"), m_queryFrame);
    m_dateFieldBox = named<QComboBox>(QStringLiteral("组合框2"), m_queryFrame);
    m_fromDate = named<QDateEdit>(QStringLiteral("日期框1"), QDate::currentDate(), m_queryFrame);
    m_dashLabel = named<QLabel>(QStringLiteral("标签6"), QStringLiteral("--"), m_queryFrame);
    m_toDate = named<QDateEdit>(QStringLiteral("日期框2"), QDate::currentDate(), m_queryFrame);
    m_fieldBox->setPlaceholderText(QStringLiteral("选择栏目"));
    m_dateFieldBox->setPlaceholderText(QStringLiteral("选择栏目"));
    connect(m_queryButton, &QPushButton::clicked, this, &StudentListPage::runQuery);
    connect(m_valueBox, &QLineEdit::returnPressed, this, &StudentListPage::runQuery);
    for (QDateEdit *date : {m_fromDate, m_toDate}) {
        date->setCalendarPopup(true);
        date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }

    // Both label sets share the same places, since only one of them is visible at a time.
    m_conditionLabel->setGeometry(8, 9, 96, 20);
    m_fieldBox->setGeometry(106, 7, 120, 22);
    m_equalsLabel->setGeometry(230, 9, 12, 20);
    m_valueBox->setGeometry(244, 7, 120, 22);
    m_timeLabel->setGeometry(8, 9, 96, 20);
    m_dateFieldBox->setGeometry(106, 7, 120, 22);
    m_fromDate->setGeometry(230, 7, 110, 22);
    m_dashLabel->setGeometry(342, 9, 14, 20);
    m_toDate->setGeometry(358, 7, 110, 22);
    showConditionQuery();
}

void StudentListPage::showConditionQuery()
{
    Q_EMIT mainPageRequested();
    for (QWidget *shown : std::initializer_list<QWidget *>{m_conditionLabel, m_equalsLabel, m_fieldBox, m_valueBox, m_queryButton})
        shown->setVisible(true);
    for (QWidget *hidden : std::initializer_list<QWidget *>{m_timeLabel, m_dashLabel, m_dateFieldBox, m_fromDate, m_toDate})
        hidden->setVisible(false);
    // These positions undo what showTimeQuery moved.
    m_equalsLabel->move(230, 9);
    m_queryButton->setGeometry(370, 7, 60, 24);
    m_queryFrame->setFixedWidth(440);
}

void StudentListPage::showTimeQuery()
{
    Q_EMIT mainPageRequested();
    for (QWidget *hidden : std::initializer_list<QWidget *>{m_conditionLabel, m_fieldBox, m_valueBox})
        hidden->setVisible(false);
    for (QWidget *shown :
         std::initializer_list<QWidget *>{m_timeLabel, m_equalsLabel, m_dashLabel, m_dateFieldBox, m_fromDate, m_toDate, m_queryButton})
        shown->setVisible(true);
    m_equalsLabel->move(228, 9);
    m_fromDate->move(242, 7);
    m_dashLabel->move(356, 9);
    m_toDate->move(372, 7);
    m_queryButton->setGeometry(501, 7, 60, 24);
    // The frame is wide enough to end just past the query button, at 501 + 60.
    m_queryFrame->setFixedWidth(571);
}

void StudentListPage::runQuery()
{
    // The visible chooser tells which query the button runs.
    const bool byTime = !m_dateFieldBox->isHidden();
    QComboBox *chooser = byTime ? m_dateFieldBox : m_fieldBox;
    const QString column = chooser->currentText();
    if (column.isEmpty()) {
        MessageBox::show(this, QStringLiteral("请选择一个查询条件."), QStringLiteral("缺少查询条件"), MessageBox::Icon::Information);
        return;
    }
    // Every listed column name goes to the query builders, which build no statement for a column
    // outside the list.
    QStringList listed;
    for (int i = 0; i < chooser->count(); ++i)
        listed.append(chooser->itemText(i));
    const std::optional<QueryStatement> query = byTime
        ? DateRangeQuery(column, m_fromDate->date(), m_toDate->date(), listed)
        : FuzzyQuery(m_connection, column, m_valueBox->text(), listed);
    // A column that is not listed runs no statement: the set then counts as one that failed.
    m_records.close();
    // A query's rows are not the whole register, and a new list starts unsorted.
    m_listsWholeRegister = false;
    m_sortedColumn = -1;
    // The statement is kept so that reloadKeepingView can rerun it; it stays empty when no
    // statement was built.
    m_queryText = query ? query->text : QString();
    m_queryValues = query ? query->values : QVariantList();
    if (query)
        m_records.openFirstRows(query->text, RecordSet::Source::Statement, query->values, FirstScreenRows);
    // With no statement the set stays closed, so ShowStudentRows empties the list and finishFill
    // reports a count of -1.
    fillStudentList();
}

void StudentListPage::reloadKeepingView()
{
    if (!m_listsWholeRegister && m_queryText.isEmpty())
        return; // the list shows no rows of the register
    // The row's record id, or 0 for no row (selectedRow gives -1 when nothing is selected).
    const auto recordAt = [this](int row) { return row >= 0 && row < m_model->rowCount() ? m_model->row(row).recordId : 0; };
    const qint64 selectedRecord = recordAt(m_list->selectedRow());
    const qint64 topRecord = recordAt(m_list->rowAt(0));
    const int topScroll = m_list->verticalScrollBar()->value();
    const int sideScroll = m_list->horizontalScrollBar()->value();
    QList<int> widths;
    for (int column = 0; column < m_model->columnCount(); ++column)
        widths.append(m_list->horizontalHeader()->sectionSize(column));

    // A separate set is used, so a failed read leaves m_records and the rows shown untouched.
    RecordSet current(m_connection);
    const bool read = m_listsWholeRegister ? current.open(QStringLiteral("学员管理"), RecordSet::Source::Table)
                                           : current.open(m_queryText, RecordSet::Source::Statement, m_queryValues);
    if (!read || !current.snapshot() || current.snapshot()->state() == SnapshotRows::State::Failed)
        return; // the register does not answer: the rows shown stay until it does
    // A fill still reading gives way; the form's own record set is left alone.
    m_fillTimer->stop();
    // m_records is closed only while it still holds the snapshot the list shows, that is, while a
    // fill is still reading.
    if (m_model->snapshot() && m_records.snapshot() == m_model->snapshot())
        m_records.close();
    // Every row is read here, so no refit after a first screen is needed.
    m_fittedToFirstRows = false;
    // No readRest is needed, since every row is read just below.
    ShowStudentRows(current, *m_model, {});
    // Every row is read: the statistics follow at once.
    m_model->readAllRows();
    // With no snapshot shown, finishFill is called directly to report the statistics.
    if (!m_model->snapshot())
        finishFill();

    // The clerk's widths stay; a column only grows, so that longer texts another desk stored
    // show whole.
    m_list->setColumnWidths(widths);
    m_list->widenColumnsToFit();
    // Rows may have moved or gone, so the selection is cleared and then restored by record id.
    m_list->clearSelection();
    // The clerk's last sort is applied again to the fresh rows.
    if (m_sortedColumn >= 0)
        SortListByColumn(*m_list, m_sortedColumn, m_sortAscending);
    if (selectedRecord > 0)
        m_list->selectRow(m_model->rowOfRecord(selectedRecord));
    // Forcing the layout now lets scrollTo place the row at the top correctly.
    m_list->doItemsLayout();
    // If the old top record is gone, the old scroll value is used instead.
    const int topRow = topRecord > 0 ? m_model->rowOfRecord(topRecord) : -1;
    if (topRow >= 0)
        m_list->scrollTo(m_model->index(topRow, 0), QAbstractItemView::PositionAtTop);
    else
        m_list->verticalScrollBar()->setValue(topScroll);
    m_list->horizontalScrollBar()->setValue(sideScroll);
}

bool StudentListPage::headerColumnChosen()
{
    Q_EMIT mainPageRequested();
    if (m_selectedHeaderColumn >= 0)
        return true;
    MessageBox::show(this, QStringLiteral("请先点击选中需要操作的列的表头."), QStringLiteral("操作提示"), MessageBox::Icon::Information);
    return false;
}

void StudentListPage::sortBySelectedColumn()
{
    if (!headerColumnChosen())
        return;
    // The direction flips on every sort, whichever column is chosen, so sorting twice gives the
    // opposite order.
    m_sortAscending = !m_sortAscending;
    SortListByColumn(*m_list, m_selectedHeaderColumn, m_sortAscending);
    m_sortedColumn = m_selectedHeaderColumn;
    // The column is used once and must be clicked again for the next command.
    m_selectedHeaderColumn = -1;
}

void StudentListPage::hideSelectedColumn()
{
    if (!headerColumnChosen())
        return;
    // A width of 0 hides the column.
    m_list->horizontalHeader()->resizeSection(m_selectedHeaderColumn, 0);
    const SettingsFile settings;
    // A failed write is not reported: the column then stays hidden until the next fill.
    settings.write(HiddenColumnsSection, HiddenColumnsKey,
                   AppendHiddenColumn(settings.read(HiddenColumnsSection, HiddenColumnsKey), m_selectedHeaderColumn));
    m_selectedHeaderColumn = -1;
}

void StudentListPage::showAllColumns()
{
    Q_EMIT mainPageRequested();
    m_list->fitAllColumns();
    // An empty stored value means that applyHiddenColumns fits every column.
    SettingsFile().write(HiddenColumnsSection, HiddenColumnsKey, QString());
}

void StudentListPage::setBusy(bool busy)
{
    // The indicator is centered on the page's size at the time of the call.
    m_busyPicture->move((width() - m_busyPicture->width()) / 2, (height() - m_busyPicture->height()) / 2);
    m_busyPicture->setVisible(busy);
    m_busyPicture->raise();
}

void StudentListPage::loadStudentList()
{
    // A fill still reading is given up, not read to its end.
    m_records.close();
    // The whole table is listed, with no statement to rerun and no sort.
    m_listsWholeRegister = true;
    m_sortedColumn = -1;
    m_queryText.clear();
    m_queryValues.clear();
    m_records.openFirstRows(QStringLiteral("学员管理"), RecordSet::Source::Table, {}, FirstScreenRows);
    fillStudentList();
}

void StudentListPage::fillStudentList()
{
    // Any step still pending from an earlier fill is dropped.
    m_fillTimer->stop();
    ShowStudentRows(m_records, *m_model, [this] { readRestOfList(); });
    // A new list (every trainee, or a query's) starts at its first row, not where the old one
    // was scrolled to.
    m_list->scrollToTop();
    // While rows are still to come, the columns fit the first screen only; finishFill fits them
    // again.
    m_fittedToFirstRows = !m_model->isComplete();
    applyHiddenColumns();
    // With no snapshot there is nothing to read, so the fill is finished at once; while
    // showNewSnapshotRows returns false, the timer is started for another step.
    if (!m_model->snapshot())
        finishFill();
    else if (!m_model->showNewSnapshotRows())
        m_fillTimer->start();
}

void StudentListPage::readNextRows()
{
    // The set reads on only while it still holds the snapshot the list shows.
    const std::shared_ptr<const SnapshotRows> &shown = m_model->snapshot();
    if (shown && !shown->isFinished() && m_records.snapshot() == shown)
        m_records.readMoreRows(RowsPerStep);
    if (!m_model->showNewSnapshotRows())
        m_fillTimer->start();
}

void StudentListPage::readRestOfList()
{
    const std::shared_ptr<const SnapshotRows> &shown = m_model->snapshot();
    // Called through ShowStudentRows' readRest when the whole list is needed, it reads every
    // remaining row at once.
    if (shown && m_records.snapshot() == shown)
        m_records.readMoreRows(std::numeric_limits<int>::max());
}

void StudentListPage::finishFill()
{
    // No further reading step may run once the fill is finished.
    m_fillTimer->stop();
    const std::shared_ptr<const SnapshotRows> shown = m_model->snapshot();
    // A read given up is followed by a fill of its own.
    if (shown && shown->state() == SnapshotRows::State::Stopped)
        return;
    // The set is closed once its snapshot is fully shown; a set holding another snapshot is left
    // open.
    if (shown && m_records.snapshot() == shown)
        m_records.close();
    RegisterStatistics statistics = StudentStatistics(*m_model);
    statistics.wholeRegister = m_listsWholeRegister;
    // A read that broke off must not pass for a shorter register.
    if (statistics.count < 0 && m_model->rowCount() > 0)
        m_model->clear();
    // Once all rows are in, the columns are fitted again and hidden ones are hidden again.
    if (m_fittedToFirstRows) {
        m_fittedToFirstRows = false;
        applyHiddenColumns();
    }
    Q_EMIT statisticsShown(statistics);
}

void StudentListPage::applyHiddenColumns()
{
    const QString stored = SettingsFile().read(HiddenColumnsSection, HiddenColumnsKey);
    // With nothing stored, no column is hidden and every column is fitted.
    if (stored.isEmpty()) {
        m_list->fitAllColumns();
        return;
    }
    const QList<int> hidden = ParseHiddenColumns(stored);
    // Only numbers from 0 to 29 are applied; any other stored number is ignored.
    for (int column = 0; column < StudentColumnCount; ++column) {
        if (hidden.contains(column))
            m_list->horizontalHeader()->resizeSection(column, 0);
    }
}

void StudentListPage::loadQueryFields()
{
    m_fieldBox->clear();
    m_dateFieldBox->clear();
    // Only the field names are needed, so no row is read; a set of its own leaves the list's
    // read going.
    RecordSet fields(m_connection);
    fields.open(QStringLiteral("select * from 学员管理 limit 0"), RecordSet::Source::Statement);
    // When the set reports no fields, last is -1 and no item is added.
    const int last = fields.fieldCount() - 1;
    // Field 0 (编号) is not offered; an item's data, i - 1, is its list column.
    for (int i = 1; i <= last; ++i) {
        const QString name = fields.fieldName(i);
        m_fieldBox->addItem(name, i - 1);
        // The date chooser only gets fields whose names end in 日期 or 时间.
        if (name.endsWith(u"日期") || name.endsWith(u"时间"))
            m_dateFieldBox->addItem(name, i - 1);
    }
}

} // namespace vanteo
