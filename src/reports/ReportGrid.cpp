/*
 * Implements the report grid as a row-major vector of cells addressed from 1, with row heights and
 * column widths in their own vectors and merges kept as a list of rectangles. Range operations
 * first cut their rectangle with clip and do nothing when it starts outside the grid. Rule changes
 * go through setRule, which keeps both sides of an edge in step. Column and row inserts then
 * rejoin the edges they create with joinRule. ReportTemplate builds the four starting rows that
 * every report begins with.
 */
#include "reports/ReportGrid.h"

#include <algorithm>

namespace vanteo {

namespace {

// Moves or widens a range for count lines inserted before line `before` along one axis.
void shiftForInsert(int &start, int &length, int before, int count)
{
    // Inserting at or before the range's start moves it, inserting strictly inside widens it, and
    // inserting at its end or after leaves it alone. For example, a merge at column 3 spanning 2,
    // with 1 column inserted before 4, becomes columns 3 to 5.
    if (before <= start)
        start += count;
    else if (before < start + length)
        length += count;
}

// Makes the rule on the cell's right or bottom edge held by both cells when either holds it.
void joinRule(ReportGrid &grid, int row, int column, int rule)
{
    // The neighbour is the cell across the right or bottom edge. When row or column is 0, or the
    // neighbour lies past the grid's end, there is no shared edge and nothing changes.
    const int otherRow = rule == RuleBottom ? row + 1 : row;
    const int otherColumn = rule == RuleRight ? column + 1 : column;
    if (row < 1 || column < 1 || otherRow > grid.rowCount() || otherColumn > grid.columnCount())
        return;
    const int facing = rule == RuleBottom ? RuleTop : RuleLeft;
    if ((grid.cell(row, column).rules & rule) || (grid.cell(otherRow, otherColumn).rules & facing)) {
        grid.cell(row, column).rules |= rule;
        grid.cell(otherRow, otherColumn).rules |= facing;
    }
}

} // namespace

// Negative sizes become 0. Cells start in the default format, and every row and column starts at
// the default height or width.
ReportGrid::ReportGrid(int rows, int columns)
    : m_rows(std::max(rows, 0))
    , m_columns(std::max(columns, 0))
    , m_cells(std::size_t(m_rows) * std::size_t(m_columns))
    , m_rowHeights(std::size_t(m_rows), DefaultRowHeight)
    , m_columnWidths(std::size_t(m_columns), DefaultColumnWidth)
{
}

void ReportGrid::setRowHeight(int row, int height)
{
    if (row >= 1 && row <= m_rows)
        m_rowHeights[std::size_t(row - 1)] = std::max(height, 0);
}

void ReportGrid::setColumnWidth(int column, int width)
{
    if (column >= 1 && column <= m_columns)
        m_columnWidths[std::size_t(column - 1)] = std::max(width, 0);
}

void ReportGrid::insertColumns(int before, int count)
{
    // before may be one past the last column, which appends; a count of zero or less does nothing.
    if (count <= 0 || before < 1 || before > m_columns + 1)
        return;
    const int columns = m_columns + count;
    // Rows spread out in place, the last row first: a row's new place never lies below the old
    // place of the rows above it, so nothing is overwritten before it has moved.
    m_cells.resize(std::size_t(m_rows) * std::size_t(columns));
    for (int r = m_rows; r >= 1; --r) {
        ReportCell *from = m_cells.data() + std::size_t(r - 1) * std::size_t(m_columns);
        ReportCell *to = m_cells.data() + std::size_t(r - 1) * std::size_t(columns);
        // The columns from before onwards go to the end of the wider row, then the columns ahead
        // of them move to the row's new start. Row 1 starts at the same place in both layouts, so
        // the second move is skipped for it.
        std::move_backward(from + (before - 1), from + m_columns, to + columns);
        if (to != from)
            std::move_backward(from, from + (before - 1), to + (before - 1));
        // New cells copy the rules of the column they are inserted before.
        const int rules = before <= m_columns ? to[before - 1 + count].rules : 0;
        for (int k = 0; k < count; ++k) {
            to[before - 1 + k] = ReportCell();
            to[before - 1 + k].rules = rules;
        }
    }
    m_columnWidths.insert(m_columnWidths.begin() + (before - 1), std::size_t(count), DefaultColumnWidth);
    m_columns = columns;
    for (ReportRange &merge : m_merges)
        shiftForInsert(merge.column, merge.columns, before, count);
    // The copied left and right rules may face a neighbour that does not hold them: the edges
    // from the new columns' left to the right of the last one are ruled when either side is.
    for (int r = 1; r <= m_rows; ++r) {
        // Inserting 2 columns before 3 joins the right edges of columns 2, 3 and 4. These are the
        // edge with the left neighbour, the edge between the new columns, and the edge with the
        // moved old column 3, now column 5.
        for (int c = std::max(before - 1, 1); c < std::min(before + count, m_columns + 1); ++c)
            joinRule(*this, r, c, RuleRight);
    }
}

void ReportGrid::reserve(int rows, int columns)
{
    m_cells.reserve(std::size_t(std::max(rows, 0)) * std::size_t(std::max(columns, 0)));
}

void ReportGrid::insertRows(int before, int count)
{
    if (count <= 0 || before < 1 || before > m_rows + 1)
        return;
    // Rows are stored whole one after another, so the new rows' cells go in as one block at the
    // start of row before.
    m_cells.insert(m_cells.begin() + std::ptrdiff_t(std::size_t(before - 1) * std::size_t(m_columns)),
                   std::size_t(count) * std::size_t(m_columns), ReportCell());
    m_rowHeights.insert(m_rowHeights.begin() + (before - 1), std::size_t(count), DefaultRowHeight);
    m_rows += count;
    for (ReportRange &merge : m_merges)
        shiftForInsert(merge.row, merge.rows, before, count);
    // A rule on the edge the new rows now border is held by the new cells too.
    for (int c = 1; c <= m_columns; ++c) {
        // The new rows hold no rules yet. Joining the edge above them and the edge below them
        // spreads a rule held by the old neighbour onto the new row. When inserting at the top,
        // before - 1 is 0 and joinRule does nothing.
        joinRule(*this, before - 1, c, RuleBottom);
        joinRule(*this, before + count - 1, c, RuleBottom);
    }
}

bool ReportGrid::clip(int &row, int &column, int &rows, int &columns) const
{
    // The counts are cut so the range ends at the grid's last row and column. For example, row 3
    // with rows 5 in a 4-row grid becomes rows 2.
    if (row < 1 || row > m_rows || column < 1 || column > m_columns || rows < 1 || columns < 1)
        return false;
    rows = std::min(rows, m_rows - row + 1);
    columns = std::min(columns, m_columns - column + 1);
    return true;
}

void ReportGrid::merge(int row, int column, int rows, int columns)
{
    if (!clip(row, column, rows, columns))
        return;
    const ReportRange range{row, column, rows, columns};
    // A new merge replaces the merges it overlaps.
    m_merges.removeIf([&range](const ReportRange &m) {
        return m.row < range.row + range.rows && range.row < m.row + m.rows
            && m.column < range.column + range.columns && range.column < m.column + m.columns;
    });
    // Merging a single cell removes the merges over it and adds none.
    if (rows > 1 || columns > 1)
        m_merges.append(range);
}

const ReportRange *ReportGrid::mergeAt(int row, int column) const
{
    for (const ReportRange &merge : m_merges) {
        if (merge.contains(row, column))
            return &merge;
    }
    return nullptr;
}

// A rule between two cells is held by both, so it is set or cleared on the neighbour too.
void ReportGrid::setRule(int row, int column, int rule, bool on)
{
    // Cells outside the grid are skipped, so a rule on the grid's outer edge changes only the cell
    // itself.
    const auto apply = [this, on](int r, int c, int flag) {
        if (r < 1 || r > m_rows || c < 1 || c > m_columns)
            return;
        int &rules = cell(r, c).rules;
        rules = on ? (rules | flag) : (rules & ~flag);
    };
    apply(row, column, rule);
    switch (rule) {
    case RuleLeft: apply(row, column - 1, RuleRight); break;
    case RuleRight: apply(row, column + 1, RuleLeft); break;
    case RuleTop: apply(row - 1, column, RuleBottom); break;
    case RuleBottom: apply(row + 1, column, RuleTop); break;
    default: break;
    }
}

void ReportGrid::changeRules(int row, int column, int rows, int columns, int flags, bool add)
{
    if (!clip(row, column, rows, columns))
        return;
    const int lastRow = row + rows - 1;
    const int lastColumn = column + columns - 1;
    for (int r = row; r <= lastRow; ++r) {
        // Left and right rules go only on the range's first and last columns of each row.
        // RulesBetweenColumns rules the right edge of every column but the last, and setRule gives
        // the neighbour the matching left rule.
        if (flags & RuleLeft)
            setRule(r, column, RuleLeft, add);
        if (flags & RuleRight)
            setRule(r, lastColumn, RuleRight, add);
        if (flags & RulesBetweenColumns) {
            for (int c = column; c < lastColumn; ++c)
                setRule(r, c, RuleRight, add);
        }
    }
    // Top and bottom rules go only on the range's first and last rows. RulesBetweenRows rules the
    // bottom of every row but the last.
    for (int c = column; c <= lastColumn; ++c) {
        if (flags & RuleTop)
            setRule(row, c, RuleTop, add);
        if (flags & RuleBottom)
            setRule(lastRow, c, RuleBottom, add);
        if (flags & RulesBetweenRows) {
            for (int r = row; r < lastRow; ++r)
                setRule(r, c, RuleBottom, add);
        }
    }
}

void ReportGrid::addRules(int row, int column, int rows, int columns, int flags)
{
    // A flags value of 0 is taken as the whole outline, the same as the default argument.
    changeRules(row, column, rows, columns, flags == 0 ? RulesOutline : flags, true);
}

void ReportGrid::removeRules(int row, int column, int rows, int columns, int flags)
{
    changeRules(row, column, rows, columns, flags == 0 ? RulesOutline : flags, false);
}

namespace {

template <typename Apply>
void forEachCell(ReportGrid &grid, int row, int column, int rows, int columns, Apply apply)
{
    // Callers clip the range first, so every cell visited lies inside the grid.
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + columns; ++c)
            apply(grid.cell(r, c));
    }
}

} // namespace

void ReportGrid::setBackground(int row, int column, int rows, int columns, int colour)
{
    if (clip(row, column, rows, columns))
        forEachCell(*this, row, column, rows, columns, [colour](ReportCell &cell) { cell.background = colour; });
}

void ReportGrid::setBold(int row, int column, int rows, int columns, bool bold)
{
    if (clip(row, column, rows, columns))
        forEachCell(*this, row, column, rows, columns, [bold](ReportCell &cell) { cell.bold = bold; });
}

void ReportGrid::setAlignment(int row, int column, int rows, int columns, int alignment)
{
    if (clip(row, column, rows, columns))
        forEachCell(*this, row, column, rows, columns, [alignment](ReportCell &cell) { cell.alignment = alignment; });
}

void ReportGrid::setFontSize(int row, int column, int rows, int columns, int size)
{
    if (clip(row, column, rows, columns))
        forEachCell(*this, row, column, rows, columns, [size](ReportCell &cell) { cell.fontSize = size; });
}

ReportGrid ReportTemplate()
{
    constexpr int Columns = 2;
    ReportGrid grid(ReportHeaderRow, Columns);
    for (int r = 1; r <= ReportHeaderRow; ++r)
        grid.setRowHeight(r, 59);
    for (int c = 1; c <= Columns; ++c)
        grid.setColumnWidth(c, 312);
    grid.setAlignment(1, 1, ReportHeaderRow, Columns, AlignCentre);
    // Ruling the bar row's bottom also gives the header row its top rule through setRule. The
    // header row then gets its box and the lines between its two columns.
    grid.addRules(ReportTopBarRow, 1, 1, Columns, RuleBottom);
    grid.addRules(ReportHeaderRow, 1, 1, Columns, RulesOutline | RulesBetweenColumns);
    return grid;
}

} // namespace vanteo
