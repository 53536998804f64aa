#include "reports/BuildReport.h"

#include "data/Conversions.h"
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "reports/Formula.h"
#include "reports/FormulaModule.h"
#include "reports/ReportStyling.h"

#include <QHash>
#include <QHeaderView>

#include <algorithm>

namespace vanteo {

namespace {

constexpr int Black = 0;
// Lengths in 0.1 mm, sizes as character heights in 0.1 mm.
constexpr int SequenceColumnWidth = 130;
constexpr double ReportUnitsPerListPixel = 3.3;
constexpr double TitleRowHeightPerFontSize = 3.0;
constexpr double HeaderRowHeightPerFontSize = 1.6;
constexpr double DataRowHeightPerFontSize = 1.5;
constexpr int FrameBarThickness = 1;
constexpr int RemarkRows = 3;
constexpr int RemarkFontSize = 30;
constexpr int RemarkLastRowHeight = 150;
constexpr int PageMargin = 180;
constexpr int LastPaper = 8;             // papers 1..8 of the setup window, 0 the default
constexpr int LastPageNumberPosition = 6;
constexpr qsizetype MaxKeptValues = 65536; // formula values kept for rows to come

// A list column's alignment (0 left, 1 centre, 2 right) and back, as ReportSource holds it.
enum ListAlignment : int { ListLeft = 0, ListCentre = 1, ListRight = 2 };

// Where the parts of the table lie while it is built (before the frame bars come in).
struct TableShape
{
    int listRows = 0;        // rows of the list, one grid row each
    int dataColumns = 0;     // the chosen list columns
    int sequenceColumns = 0; // 1 when a sequence column comes first
    int computedColumns = 0; // the formula columns after the printed ones
    bool totalsRow = false;

    int firstDataColumn() const { return 1 + sequenceColumns; }
    // The sequence and data columns, at least the template's first column.
    int printedColumns() const { return std::max(1, sequenceColumns + dataColumns); }
    int gridRow(int listRow) const { return ReportHeaderRow + listRow; } // listRow from 1
    int lastTableRow() const { return ReportHeaderRow + listRows + (totalsRow ? 1 : 0); }
};

// Column widths from the list's widths, and each data column aligned as in the list.
void LayOutColumns(ReportGrid &grid, const TableShape &shape, const ReportRequest &request, const ReportSource &source)
{
    if (shape.sequenceColumns == 1) {
        grid.setColumnWidth(1, SequenceColumnWidth);
        grid.setAlignment(ReportHeaderRow, 1, shape.listRows + 1, 1, AlignCentre);
    }
    for (int j = 0; j < shape.dataColumns; ++j) {
        const int listColumn = request.columns[j];
        const int column = shape.firstDataColumn() + j;
        grid.setColumnWidth(column, TruncatedInt(source.columnWidths.value(listColumn) * ReportUnitsPerListPixel));
        grid.setAlignment(ReportFirstDataRow, column, shape.listRows, 1, AlignMiddleLeft + source.columnAlignments.value(listColumn));
    }
}

void FillTitle(ReportGrid &grid, const ReportRequest &request)
{
    const int columns = grid.columnCount();
    const TitleFont &font = request.titleFont;
    grid.merge(ReportTitleRow, 1, 1, columns);
    ReportCell &title = grid.cell(ReportTitleRow, 1);
    title.text = request.title;
    title.fontName = font.name;
    title.textColour = TruncatedInt(TextToNumber(font.colour));
    title.fontSize = TruncatedInt(TextToNumber(font.size));
    title.alignment = AlignCentre;
    if (font.bold == u"1")
        grid.setBold(ReportTitleRow, 1, 1, columns, true);
    grid.setRowHeight(ReportTitleRow, TruncatedInt(TitleRowHeightPerFontSize * title.fontSize));
}

void FillHeader(ReportGrid &grid, const TableShape &shape, const ReportRequest &request, const RecordListModel &list)
{
    if (shape.sequenceColumns == 1)
        grid.cell(ReportHeaderRow, 1).text = QStringLiteral("序号");
    for (int j = 0; j < shape.dataColumns; ++j) {
        ReportCell &header = grid.cell(ReportHeaderRow, shape.firstDataColumn() + j);
        header.text = list.titles().value(request.columns[j]);
        header.alignment = AlignCentre;
    }
}

// False when progress asked to stop.
bool CopyRows(ReportGrid &grid, const TableShape &shape, const ReportRequest &request, const RecordListModel &list,
              const WorkProgress &progress, qint64 total)
{
    for (int i = 1; i <= shape.listRows; ++i) {
        if (i % RowsPerProgressReport == 0 && !ContinueWork(progress, i, total))
            return false;
        const ListRowView row = list.row(i - 1);
        if (shape.sequenceColumns == 1)
            grid.cell(shape.gridRow(i), 1).text = QString::number(i);
        for (int j = 0; j < shape.dataColumns; ++j)
            grid.cell(shape.gridRow(i), shape.firstDataColumn() + j).text = row.cell(request.columns[j]).toString();
    }
    return true;
}

void SetRowHeights(ReportGrid &grid, const TableShape &shape)
{
    const int headerSize = grid.cell(ReportHeaderRow, 1).fontSize;
    grid.setRowHeight(ReportHeaderRow, TruncatedInt(HeaderRowHeightPerFontSize * headerSize));
    for (int i = 1; i <= shape.listRows; ++i)
        grid.setRowHeight(shape.gridRow(i), TruncatedInt(DataRowHeightPerFontSize * headerSize));
}

// The formula columns after the printed ones. False when progress asked to stop; it counts on
// from the rows copied before.
bool FillComputedColumns(ReportGrid &grid, const TableShape &shape, const ReportRequest &request,
                         const WorkProgress &progress, qint64 total)
{
    const int computed = shape.computedColumns;
    const int printed = shape.printedColumns();
    // Formulas refer to the printed columns: the sequence column and the chosen data columns.
    QStringList titles;
    for (int c = 1; c <= printed; ++c)
        titles.append(grid.text(ReportHeaderRow, c));
    QStringList cells;
    // Fees and such repeat from row to row: each distinct expression is evaluated once.
    QHash<QString, QString> values;
    for (int i = 1; i <= shape.listRows; ++i) {
        if (i % RowsPerProgressReport == 0 && !ContinueWork(progress, shape.listRows + i, total))
            return false;
        cells.clear();
        for (int c = 1; c <= printed; ++c)
            cells.append(grid.text(shape.gridRow(i), c));
        for (int column = 0; column < computed; ++column) {
            const QString expression = SubstituteRow(request.customColumns[column].formula, titles, cells);
            auto value = values.constFind(expression);
            if (value == values.constEnd()) {
                if (values.size() >= MaxKeptValues)
                    values.clear();
                value = values.insert(expression, EvaluateExpressionByModule(expression, nullptr));
            }
            grid.cell(shape.gridRow(i), printed + 1 + column).text = *value;
        }
    }
    for (int column = 0; column < computed; ++column)
        grid.cell(ReportHeaderRow, printed + 1 + column).text = request.customColumns[column].name;
    grid.setAlignment(ReportFirstDataRow, printed + 1, shape.listRows, computed, AlignCentre);
    return true;
}

void FillDateLine(ReportGrid &grid, const ReportRequest &request)
{
    grid.merge(ReportDateRow, 1, 1, grid.columnCount());
    ReportCell &date = grid.cell(ReportDateRow, 1);
    date.text = request.dateLine;
    date.alignment = AlignBottomRight;
    date.bold = true;
    date.fontSize = grid.cell(ReportHeaderRow, 1).fontSize;
}

// Black bars frame the table: above the header, under the last row, at the left and at the
// right. The left bar becomes the grid's first column.
void FrameTable(ReportGrid &grid, const TableShape &shape)
{
    const int right = grid.columnCount();
    const int last = shape.lastTableRow();
    grid.merge(ReportTopBarRow, 1, 1, right - 1);
    grid.addRules(ReportTopBarRow, 1, 1, right - 1);
    grid.setBackground(ReportTopBarRow, 1, 1, right - 1, Black);
    grid.setRowHeight(ReportTopBarRow, FrameBarThickness);

    const int bottomBar = last + 1;
    grid.insertRows(bottomBar, 1);
    grid.addRules(bottomBar, 1, 1, right);
    grid.setBackground(bottomBar, 1, 1, right, Black);
    grid.setRowHeight(bottomBar, FrameBarThickness);

    grid.insertColumns(1, 1);
    const int tableRows = last - ReportHeaderRow + 1;
    for (int bar : {1, grid.columnCount()}) {
        grid.addRules(ReportHeaderRow, bar, tableRows, 1);
        grid.setBackground(ReportHeaderRow, bar, tableRows, 1, Black);
        grid.setColumnWidth(bar, FrameBarThickness);
    }
}

void AddRemark(ReportGrid &grid, const QString &remark)
{
    grid.appendRows(RemarkRows);
    const int first = grid.rowCount() - RemarkRows + 1;
    ReportCell &cell = grid.cell(first, 1);
    cell.text = remark;
    cell.fontSize = RemarkFontSize;
    cell.alignment = AlignTopLeft;
    grid.merge(first, 1, RemarkRows, grid.columnCount() - 1);
    grid.setRowHeight(grid.rowCount(), RemarkLastRowHeight);
}

// The body in the chosen size, the header centred and bold and repeated on every page.
void StyleHeaderAndBody(ReportGrid &grid, int bodyFontSize)
{
    const int columns = grid.columnCount();
    grid.setFontSize(ReportHeaderRow, 1, grid.rowCount() - ReportHeaderRow, columns, bodyFontSize);
    grid.setAlignment(ReportHeaderRow, 1, 1, columns, AlignCentre);
    grid.setBold(ReportHeaderRow, 1, 1, columns, true);
    grid.setHeaderRows(ReportHeaderRow);
}

void SetPage(ReportPageSettings &page, const ReportRequest &request)
{
    page.paper = request.paper < 0 || request.paper > LastPaper ? 0 : request.paper;
    page.orientation = request.orientation;
    page.marginTop = page.marginBottom = page.marginLeft = page.marginRight = PageMargin;
    page.pageNumberPosition = std::clamp(request.pageNumberPosition, 0, LastPageNumberPosition);
    page.rowsPerPage = std::max(request.rowsPerPage, 0);
    page.shrinkToWidth = true; // only takes effect when the table is wider than the paper
}

} // namespace

ReportSource SourceOf(const RecordListView &list)
{
    ReportSource source;
    source.model = list.listModel();
    const int columns = source.model->columnCount();
    for (int c = 0; c < columns; ++c) {
        source.columnWidths.append(list.isColumnHidden(c) ? 0 : list.columnWidth(c));
        const Qt::Alignment alignment
            = Qt::Alignment(source.model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        source.columnAlignments.append(alignment & Qt::AlignHCenter ? ListCentre : alignment & Qt::AlignRight ? ListRight : ListLeft);
    }
    source.fontPointSize = list.font().pointSizeF();
    return source;
}

std::optional<ReportGrid> BuildReport(const ReportRequest &request, const ReportSource &source, const WorkProgress &progress)
{
    if (!source.reportView || source.model == nullptr)
        return std::nullopt;
    const RecordListModel &list = *source.model;
    const QString &totalsCode = request.totals.value(0, TotalsNone);
    TableShape shape;
    shape.listRows = list.rowCount();
    shape.dataColumns = int(request.columns.size());
    shape.sequenceColumns = request.sequenceColumn ? 1 : 0;
    shape.computedColumns = int(request.customColumns.size());
    shape.totalsRow = totalsCode != TotalsNone;
    // Copying the rows, then computing the formula columns, are the steps that grow with the list.
    const qint64 total = qint64(shape.listRows) * (request.customColumns.isEmpty() ? 1 : 2);

    // The template brings two columns: the first data column and a spare one at the right. The
    // grid gets its room at once: the table, then a bar at the left and below, and the remark.
    ReportGrid grid = ReportTemplate();
    grid.reserve(shape.lastTableRow() + 1 + (request.remark.isEmpty() ? 0 : RemarkRows),
                 shape.printedColumns() + shape.computedColumns + 2);
    grid.insertColumns(2, shape.printedColumns() - 1 + shape.computedColumns);
    grid.appendRows(shape.listRows + (shape.totalsRow ? 1 : 0));

    LayOutColumns(grid, shape, request, source);
    FillTitle(grid, request);
    FillHeader(grid, shape, request, list);
    if (!CopyRows(grid, shape, request, list, progress, total))
        return std::nullopt;
    SetRowHeights(grid, shape);
    if (!request.customColumns.isEmpty() && !FillComputedColumns(grid, shape, request, progress, total))
        return std::nullopt;
    ContinueWork(progress, total, total);
    ApplyTotals(grid, request.totals, shape.listRows);
    FillDateLine(grid, request);
    ApplyLineStyle(grid, request.lineStyle);
    ApplyColours(grid, request.colours, totalsCode, request.rowsPerPage, shape.listRows);
    FrameTable(grid, shape);
    if (!request.remark.isEmpty())
        AddRemark(grid, request.remark);
    StyleHeaderAndBody(grid, request.bodyFontSize);
    SetPage(grid.page(), request);
    return grid;
}

} // namespace vanteo
