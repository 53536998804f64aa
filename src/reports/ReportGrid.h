#pragma once

#include <QList>
#include <QString>

#include <vector>

namespace vanteo {

// Every length of a report (font sizes as character heights, row heights, column widths,
// margins) is in 0.1 mm.
inline constexpr int ReportUnitsPerMillimetre = 10;

// Rule flags for adding or removing rules on a range.
enum ReportRule : int {
    RuleLeft = 1,
    RuleTop = 2,
    RuleRight = 4,
    RuleBottom = 8,
    RulesBetweenRows = 16,
    RulesBetweenColumns = 32,
    RulesOutline = RuleLeft | RuleTop | RuleRight | RuleBottom,
};

// Colours are 0xBBGGRR integers (red in the low byte).
inline constexpr int NoBackground = -1;

// Where a cell's text sits, numbered as on a keypad turned upside down: the top row first.
enum ReportAlignment : int {
    AlignTopLeft = 1,
    AlignTopCentre = 2,
    AlignTopRight = 3,
    AlignMiddleLeft = 4,
    AlignCentre = 5,
    AlignMiddleRight = 6,
    AlignBottomLeft = 7,
    AlignBottomCentre = 8,
    AlignBottomRight = 9,
};

struct ReportCell
{
    QString text;
    QString fontName; // empty: 宋体
    int fontSize = 40;
    int textColour = 0;
    int background = NoBackground;
    bool bold = false;
    int alignment = AlignTopLeft; // a ReportAlignment
    // RuleLeft | RuleTop | RuleRight | RuleBottom of this cell. A rule between two cells is
    // held by both.
    int rules = 0;
};

// A rectangle of cells, 1-based.
struct ReportRange
{
    int row = 1;
    int column = 1;
    int rows = 1;
    int columns = 1;

    bool contains(int r, int c) const
    {
        return r >= row && r < row + rows && c >= column && c < column + columns;
    }
    bool operator==(const ReportRange &) const = default;
};

struct ReportPageSettings
{
    int paper = 0;       // 0 the device's default paper, 1..8 the paper list of the setup window
    int orientation = 0; // 1 landscape, anything else portrait
    int marginTop = 0;
    int marginBottom = 0;
    int marginLeft = 0;
    int marginRight = 0;
    int pageNumberPosition = 0; // 0 none, 1..3 top left/centre/right, 4..6 bottom
    int rowsPerPage = 0;        // grid rows per page, header rows included; 0 fills each page
    bool shrinkToWidth = false; // scale a table wider than the paper down to its width
};

// A ruled table of formatted cells, addressed (row, column) from 1, with merges, row heights,
// column widths, header rows repeated on every page, and page settings. Plain data: reports are
// built and checked without any widget and painted by the report renderer.
class ReportGrid
{
public:
    static constexpr int DefaultRowHeight = 59;
    static constexpr int DefaultColumnWidth = 250;

    ReportGrid() = default;
    ReportGrid(int rows, int columns);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    ReportCell &cell(int row, int column) { return m_cells[index(row, column)]; }
    const ReportCell &cell(int row, int column) const { return m_cells[index(row, column)]; }
    QString text(int row, int column) const { return cell(row, column).text; }

    int rowHeight(int row) const { return m_rowHeights[std::size_t(row - 1)]; }
    void setRowHeight(int row, int height);
    int columnWidth(int column) const { return m_columnWidths[std::size_t(column - 1)]; }
    void setColumnWidth(int column, int width);

    // New columns copy the rules of the column they are inserted before; merges after them
    // move, merges they fall inside widen. before may be columnCount() + 1 (append).
    void insertColumns(int before, int count);
    // New rows take the default format; merges move or widen as with columns.
    void insertRows(int before, int count);
    void appendRows(int count) { insertRows(m_rows + 1, count); }
    // Room for a grid of rows x columns, so that growing up to it moves no cell again.
    void reserve(int rows, int columns);

    // Range operations: counts are cut at the grid's edge; a range starting outside the grid
    // does nothing.
    void merge(int row, int column, int rows, int columns);
    void addRules(int row, int column, int rows, int columns, int flags = RulesOutline);
    void removeRules(int row, int column, int rows, int columns, int flags = RulesOutline);
    void setBackground(int row, int column, int rows, int columns, int colour);
    void setBold(int row, int column, int rows, int columns, bool bold);
    void setAlignment(int row, int column, int rows, int columns, int alignment);
    void setFontSize(int row, int column, int rows, int columns, int size);

    const QList<ReportRange> &merges() const { return m_merges; }
    // The merge that covers the cell, or nullptr.
    const ReportRange *mergeAt(int row, int column) const;

    int headerRows() const { return m_headerRows; }
    void setHeaderRows(int rows) { m_headerRows = rows; }
    ReportPageSettings &page() { return m_page; }
    const ReportPageSettings &page() const { return m_page; }

private:
    std::size_t index(int row, int column) const { return std::size_t(row - 1) * std::size_t(m_columns) + std::size_t(column - 1); }
    // The range cut at the grid's edge; false when nothing of it lies inside.
    bool clip(int &row, int &column, int &rows, int &columns) const;
    void changeRules(int row, int column, int rows, int columns, int flags, bool add);
    void setRule(int row, int column, int rule, bool on);

    int m_rows = 0;
    int m_columns = 0;
    std::vector<ReportCell> m_cells;
    std::vector<int> m_rowHeights;
    std::vector<int> m_columnWidths;
    QList<ReportRange> m_merges;
    int m_headerRows = 0;
    ReportPageSettings m_page;
};

// The rows every report starts with, and the first list row under them.
inline constexpr int ReportTitleRow = 1;
inline constexpr int ReportDateRow = 2;
inline constexpr int ReportTopBarRow = 3; // the bar above the header
inline constexpr int ReportHeaderRow = 4;
inline constexpr int ReportFirstDataRow = 5;

// The starting grid of every report: the four rows above, 59 high, 2 columns 312 wide, every
// cell centred in size 40; the bar row ruled below, the header row boxed.
ReportGrid ReportTemplate();

} // namespace vanteo
