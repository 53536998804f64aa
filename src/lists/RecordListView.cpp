/*
 * Shows a RecordListModel as a report list and sizes its columns to their texts. Column fitting
 * first estimates every cell's width from summed character advances, then measures exactly only
 * the few widest estimates per column. Appended rows and changed cells widen columns as they
 * arrive; hidden columns (width 0) are never touched there. The sort arrow is pinned to the column
 * passed to showSortIndicator and dropped again on every model reset.
 */
#include "lists/RecordListView.h"

#include "lists/CharacterAdvances.h"
#include "lists/ListCellDelegate.h"
#include "lists/RecordListModel.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

namespace vanteo {

namespace {

// Room for the cell's margins and the grid line around the text.
constexpr int CellPadding = 14;
// Cells measured exactly per column: those whose summed character advances come out widest.
constexpr std::size_t MeasuredCandidates = 4;

} // namespace

RecordListView::RecordListView(RecordListModel *model, QWidget *parent) : QTableView(parent), m_model(model)
{
    setModel(model);
    setItemDelegate(new ListCellDelegate(model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Every row gets the same fixed height, the font's line height plus 6 pixels of room.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setHighlightSections(false);
    // A minimum of 0 lets a width of 0 hide a column.
    horizontalHeader()->setMinimumSectionSize(0);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &RecordListView::headerClicked);
    // A header click only picks the column for the column menu; the arrow stays on the sort.
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // Clickable sections let a header click move the arrow; once a sort has been shown, any
        // other column or order is put back. Before any sort the arrow is hidden, so nothing is
        // restored.
        if (m_sortColumn >= 0 && (column != m_sortColumn || order != m_sortOrder))
            horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
    });
    // A reset is a new fill, which no longer matches the last sort.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        m_sortColumn = -1;
        horizontalHeader()->setSortIndicatorShown(false);
    });
    // Only rows added one by one widen the columns: rows of a register coming in while it is read
    // are fitted once it is read.
    connect(model, &RecordListModel::rowAppended, this,
            [this](int row) { widenToFit(row, row, 0, m_model->columnCount() - 1); });
    // Changed cells widen only the columns of the changed range, measured over the changed rows.
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &from, const QModelIndex &to) { widenToFit(from.row(), to.row(), from.column(), to.column()); });
    connect(this, &QWidget::customContextMenuRequested, this, [this] { Q_EMIT listRightClicked(); });
}

int RecordListView::selectedRow() const
{
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void RecordListView::selectRow(int row)
{
    // Any row outside the list, such as -1 for none, clears the selection instead.
    if (row < 0 || row >= m_model->rowCount()) {
        clearSelection();
        return;
    }
    QTableView::selectRow(row);
}

QList<int> RecordListView::fittedColumnWidths() const
{
    const int columns = m_model->columnCount();
    const QFontMetrics cellMetrics = fontMetrics();
    CharacterAdvances cache(font());
    const int rows = m_model->rowCount();

    // Per column, the few widest cells by estimate, kept as a min-heap of (estimate, row). The
    // rows are walked one by one, each row's text once, which keeps the memory reads in order.
    auto widest = std::vector<std::vector<std::pair<int, int>>>(std::size_t(columns));
    // One buffer is reused for every row, so rowCells need not allocate a vector per row.
    std::vector<QStringView> room;
    for (int r = 0; r < rows; ++r) {
        const std::span<const QStringView> cells = m_model->rowCells(r, room);
        for (int c = 0; c < columns; ++c) {
            auto &heap = widest[std::size_t(c)];
            const int estimate = cache.estimate(cells[std::size_t(c)]);
            // With std::greater the heap's front is its smallest estimate; a new cell displaces it
            // only when wider. With kept estimates 40, 55, 60 and 70, a cell of 50 replaces 40.
            if (heap.size() < MeasuredCandidates) {
                heap.emplace_back(estimate, r);
                std::push_heap(heap.begin(), heap.end(), std::greater<>());
            } else if (estimate > heap.front().first) {
                std::pop_heap(heap.begin(), heap.end(), std::greater<>());
                heap.back() = {estimate, r};
                std::push_heap(heap.begin(), heap.end(), std::greater<>());
            }
        }
    }

    // Kerning and shaping can make an estimate a little off, so the candidates are measured.
    const QFontMetrics titleMetrics = horizontalHeader()->fontMetrics();
    QList<int> widths;
    for (int c = 0; c < columns; ++c) {
        // A column whose cells are all narrower than its title is sized to the title; a missing
        // title counts as empty.
        int width = titleMetrics.horizontalAdvance(m_model->titles().value(c));
        for (const auto &[estimate, row] : widest[std::size_t(c)])
            width = std::max({width, estimate, cellMetrics.horizontalAdvance(m_model->cell(row, c).toString())});
        widths.append(width + CellPadding);
    }
    return widths;
}

void RecordListView::fitAllColumns()
{
    const QList<int> widths = fittedColumnWidths();
    int used = 0;
    for (int c = 0; c < widths.size(); ++c) {
        const bool last = c == widths.size() - 1;
        // Only the last column fills the rest. With widths 100, 120 and 80 and a 400-pixel
        // viewport, the last column gets max(80, 400 - 220) = 180.
        horizontalHeader()->resizeSection(c, last ? std::max(widths[c], viewport()->width() - used) : widths[c]);
        used += widths[c];
    }
}

void RecordListView::widenColumnsToFit()
{
    const QList<int> fitted = fittedColumnWidths();
    QHeaderView *header = horizontalHeader();
    for (int c = 0; c < fitted.size(); ++c) {
        // Hidden columns stay at 0, and a column only ever grows.
        if (header->sectionSize(c) > 0 && fitted[c] > header->sectionSize(c))
            header->resizeSection(c, fitted[c]);
    }
}

void RecordListView::setColumnWidths(const QList<int> &widths)
{
    // Widths beyond the model's columns are ignored; columns without a width keep theirs.
    for (int c = 0; c < widths.size() && c < m_model->columnCount(); ++c)
        horizontalHeader()->resizeSection(c, widths[c]);
}

void RecordListView::showSortIndicator(int column, bool ascending)
{
    // Stored so the sortIndicatorChanged handler can put the arrow back after a header click.
    m_sortColumn = column;
    m_sortOrder = ascending ? Qt::AscendingOrder : Qt::DescendingOrder;
    horizontalHeader()->setSortIndicator(column, m_sortOrder);
    horizontalHeader()->setSortIndicatorShown(true);
}

void RecordListView::widenToFit(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    QHeaderView *header = horizontalHeader();
    // Cells are measured exactly here, without estimates, since usually only a single row or cell
    // is involved.
    for (int c = std::max(firstColumn, 0); c <= lastColumn && c < m_model->columnCount(); ++c) {
        if (header->sectionSize(c) == 0)
            continue;
        int needed = 0;
        for (int r = std::max(firstRow, 0); r <= lastRow && r < m_model->rowCount(); ++r)
            needed = std::max(needed, fontMetrics().horizontalAdvance(m_model->cell(r, c).toString()) + CellPadding);
        if (needed > header->sectionSize(c))
            header->resizeSection(c, needed);
    }
}

void RecordListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The base class handles the click first; the signal goes out for the left button only.
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        Q_EMIT listDoubleClicked();
}

} // namespace vanteo
