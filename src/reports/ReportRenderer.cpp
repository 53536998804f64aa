#include "reports/ReportRenderer.h"

#include "data/PartialFile.h"
#include "reports/CellTextPainter.h"
#include "reports/ReportRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <climits>

#include <zlib.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace vanteo {

namespace {

// Page numbers are written in this size, in a strip of 1.5 times it above or below the table.
constexpr int PageNumberSize = 30;

Qt::Alignment AlignmentOf(int code)
{
    const int index = std::clamp(code, 1, 9) - 1;
    static constexpr Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    return horizontal[index % 3] | vertical[index / 3];
}

QPageSize PaperSize(int paper)
{
    struct Paper
    {
        double width;
        double height;
        const char *name;
    };
    static constexpr Paper papers[] = {
        {297, 420, "A3"}, {210, 297, "A4"}, {148, 210, "A5"}, {250, 354, "B4"},
        {182, 257, "B5"}, {215, 275, "四开"}, {146, 215, "十六开"}, {97, 151, "三十二开"},
    };
    const Paper &p = papers[paper - 1];
    return QPageSize(QSizeF(p.width, p.height), QPageSize::Millimeter, QString::fromUtf8(p.name),
                     QPageSize::FuzzyMatch);
}

// While pages are painted, memory given back stays with the process. The PDF engine compresses
// every page it finishes through buffers of several megabytes that it takes and gives back; by
// default the C library maps those afresh for each page, or returns them to the system, and
// the page's work then faults them in again, page by page.
class KeepFreedMemory
{
public:
#ifdef __GLIBC__
    KeepFreedMemory()
    {
        mallopt(M_MMAP_THRESHOLD, LargestHeapBlock);
        mallopt(M_TRIM_THRESHOLD, KeptBytes);
    }
    // What is free at the top of the heap goes back with the next release there. The C library
    // stops moving its mapping threshold by itself once it has been set; it stays at its
    // starting value, as a program that never printed has it.
    ~KeepFreedMemory()
    {
        mallopt(M_MMAP_THRESHOLD, DefaultThreshold);
        mallopt(M_TRIM_THRESHOLD, DefaultThreshold);
    }

private:
    static constexpr int LargestHeapBlock = 32 << 20; // the most the C library allows
    static constexpr int KeptBytes = 128 << 20;
    static constexpr int DefaultThreshold = 128 << 10; // the C library's own defaults
#endif
};

// Set while this thread paints a report (see deflateInit_ at the end of this file).
thread_local bool paintingReport = false;

class FastPageCompression
{
public:
    FastPageCompression() { paintingReport = true; }
    ~FastPageCompression() { paintingReport = false; }
};

// Paints rows and cells at a scale of `unit` device pixels per 0.1 mm, on a page `pageWidth`
// device pixels wide.
class GridPainter
{
public:
    GridPainter(const ReportGrid &grid, QPainter &painter, double unit, double pageWidth)
        : m_grid(grid), m_painter(painter), m_text(painter), m_unit(unit), m_pageWidth(pageWidth)
    {
        m_columnX.resize(std::size_t(grid.columnCount()) + 1);
        m_columnX[0] = 0;
        for (int c = 1; c <= grid.columnCount(); ++c)
            m_columnX[std::size_t(c)] = m_columnX[std::size_t(c - 1)] + grid.columnWidth(c) * unit;
        m_rulePen = QPen(Qt::black, std::max(1.0, 1.5 * unit));
    }

    // Paints rows first..last with the top of `first` at y; returns the y under `last`.
    double paintRows(int first, int last, double y)
    {
        std::vector<double> rowY{y};
        for (int r = first; r <= last; ++r)
            rowY.push_back(rowY.back() + m_grid.rowHeight(r) * m_unit);
        const auto top = [&](int r) { return rowY[std::size_t(r - first)]; };
        for (int r = first; r <= last; ++r) {
            for (int c = 1; c <= m_grid.columnCount(); ++c) {
                const ReportRange *merge = m_grid.mergeAt(r, c);
                if (merge == nullptr) {
                    paintCell(m_grid.cell(r, c), cellRect(c, c, top(r), top(r + 1)), false, c == m_grid.columnCount());
                } else if (c == merge->column && r == std::max(merge->row, first)) {
                    const int lastRow = std::min(merge->row + merge->rows - 1, last);
                    const int lastColumn = merge->column + merge->columns - 1;
                    paintCell(m_grid.cell(merge->row, merge->column), cellRect(c, lastColumn, top(r), top(lastRow + 1)),
                              merge->rows > 1, lastColumn == m_grid.columnCount());
                }
            }
        }
        paintRules(first, last, rowY);
        return rowY.back();
    }

    // Someone else painted with the painter: its font and pen are no longer what was set here.
    void forgetPainterState()
    {
        m_fontSet = false;
        m_textColour = -1;
    }

private:
    QRectF cellRect(int firstColumn, int lastColumn, double top, double bottom) const
    {
        const double left = m_columnX[std::size_t(firstColumn - 1)];
        return QRectF(left, top, m_columnX[std::size_t(lastColumn)] - left, bottom - top);
    }

    void useFontOf(const ReportCell &cell)
    {
        if (m_fontSet && cell.fontSize == m_fontSize && cell.bold == m_bold && cell.fontName == m_fontName)
            return;
        m_fontSet = true;
        m_fontSize = cell.fontSize;
        m_bold = cell.bold;
        m_fontName = cell.fontName;
        const FontKey key{cell.fontName, cell.fontSize * 2 + (cell.bold ? 1 : 0)};
        auto found = m_fonts.find(key);
        if (found == m_fonts.end()) {
            QFont font;
            // Families that carry Chinese, in case the named one is missing here.
            font.setFamilies({cell.fontName.isEmpty() ? QStringLiteral("宋体") : cell.fontName,
                              QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                              QStringLiteral("Noto Sans CJK SC"), QStringLiteral("WenQuanYi Micro Hei")});
            font.setPixelSize(std::max(1, qRound(cell.fontSize * m_unit)));
            font.setBold(cell.bold);
            found = m_fonts.insert(key, font);
        }
        m_text.setFont(*found);
    }

    // A line wider than a cell at the table's right edge runs on into the free page beside the
    // table, so that the date line over a narrow table shows whole; every other text is cut at
    // its cell.
    void paintCell(const ReportCell &cell, const QRectF &rect, bool wrap, bool atRightEdge)
    {
        if (cell.background != NoBackground)
            m_painter.fillRect(rect, ColourFromBgr(cell.background));
        if (cell.text.isEmpty())
            return;
        useFontOf(cell);
        if (cell.textColour != m_textColour) {
            m_textColour = cell.textColour;
            m_painter.setPen(ColourFromBgr(cell.textColour));
        }
        const double padding = 8 * m_unit;
        QRectF inner = rect.adjusted(padding, 0, -padding, 0);
        if (atRightEdge && !wrap) {
            // A pixel to spare: the painted line may come out a fraction wider than measured.
            const double needed = QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(cell.text) + 1;
            if (needed > inner.width())
                inner.setRight(std::max(inner.right(), std::min(inner.left() + needed, m_pageWidth)));
        }
        m_text.drawText(inner, int(AlignmentOf(cell.alignment)) | (wrap ? Qt::TextWordWrap : 0), cell.text);
    }

    // A rule inside a merged range is not drawn.
    bool insideMerge(int r, int c, int otherRow, int otherColumn) const
    {
        const ReportRange *merge = m_grid.mergeAt(r, c);
        return merge != nullptr && merge->contains(otherRow, otherColumn);
    }

    bool hasRule(int r, int c, int rule) const
    {
        if (!(m_grid.cell(r, c).rules & rule))
            return false;
        switch (rule) {
        case RuleLeft: return !insideMerge(r, c, r, c - 1);
        case RuleRight: return !insideMerge(r, c, r, c + 1);
        case RuleTop: return !insideMerge(r, c, r - 1, c);
        default: return !insideMerge(r, c, r + 1, c);
        }
    }

    // Every edge once (a rule between two cells is held by both), touching pieces joined into
    // one line, all in one call: pages of small cells stay small and quick to write.
    void paintRules(int first, int last, const std::vector<double> &rowY)
    {
        const int columns = m_grid.columnCount();
        QList<QLineF> lines;
        const auto y = [&](int r) { return rowY[std::size_t(r - first)]; };
        // Horizontal: the top edge of every row, and the bottom edge of the last one.
        for (int r = first; r <= last + 1; ++r) {
            const int row = r <= last ? r : last;
            const int rule = r <= last ? RuleTop : RuleBottom;
            int start = 0;
            for (int c = 1; c <= columns + 1; ++c) {
                const bool on = c <= columns && hasRule(row, c, rule);
                if (on && start == 0)
                    start = c;
                if (!on && start != 0) {
                    lines.append(QLineF(m_columnX[std::size_t(start - 1)], y(r), m_columnX[std::size_t(c - 1)], y(r)));
                    start = 0;
                }
            }
        }
        // Vertical: the left edge of every column, and the right edge of the last one.
        for (int c = 1; c <= columns + 1; ++c) {
            const int column = c <= columns ? c : columns;
            const int rule = c <= columns ? RuleLeft : RuleRight;
            int start = 0;
            for (int r = first; r <= last + 1; ++r) {
                const bool on = r <= last && hasRule(r, column, rule);
                if (on && start == 0)
                    start = r;
                if (!on && start != 0) {
                    const double x = m_columnX[std::size_t(c - 1)];
                    lines.append(QLineF(x, y(start), x, y(r)));
                    start = 0;
                }
            }
        }
        m_painter.setPen(m_rulePen);
        m_painter.drawLines(lines);
        m_textColour = -1;
    }

    const ReportGrid &m_grid;
    QPainter &m_painter;
    CellTextPainter m_text;
    double m_unit;
    double m_pageWidth;
    std::vector<double> m_columnX;
    QPen m_rulePen;
    using FontKey = std::pair<QString, int>; // name, size * 2 + bold
    QHash<FontKey, QFont> m_fonts;
    bool m_fontSet = false;
    int m_fontSize = 0;
    bool m_bold = false;
    QString m_fontName;
    int m_textColour = -1;
};

} // namespace

QList<ReportPage> PaginateReport(const ReportGrid &grid, double bodyHeight)
{
    const int header = std::min(grid.headerRows(), grid.rowCount());
    const int rowsPerPage = grid.page().rowsPerPage;
    const int bodyRowsPerPage = rowsPerPage > 0 ? std::max(1, rowsPerPage - header) : INT_MAX;
    QList<ReportPage> pages;
    ReportPage page{header + 1, header};
    double used = 0;
    int r = header + 1;
    while (r <= grid.rowCount()) {
        // Rows spanned by a merge starting here go together.
        int blockEnd = r;
        for (int c = 1; c <= grid.columnCount(); ++c) {
            if (const ReportRange *merge = grid.mergeAt(r, c); merge != nullptr && merge->row == r)
                blockEnd = std::max(blockEnd, merge->row + merge->rows - 1);
        }
        double height = 0;
        for (int k = r; k <= blockEnd; ++k)
            height += grid.rowHeight(k);
        const int pageRows = page.lastRow - page.firstRow + 1;
        const bool empty = pageRows == 0;
        if (!empty && (used + height > bodyHeight || pageRows + (blockEnd - r + 1) > bodyRowsPerPage)) {
            pages.append(page);
            page = {r, r - 1};
            used = 0;
        }
        page.lastRow = blockEnd;
        used += height;
        r = blockEnd + 1;
    }
    pages.append(page); // a grid without body rows still prints its header once
    return pages;
}

void ApplyPageSettings(const ReportGrid &grid, QPagedPaintDevice &device)
{
    const ReportPageSettings &page = grid.page();
    if (page.paper >= 1 && page.paper <= 8)
        device.setPageSize(PaperSize(page.paper));
    device.setPageOrientation(page.orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
    const double mm = 1.0 / ReportUnitsPerMillimetre;
    device.setPageMargins(QMarginsF(page.marginLeft * mm, page.marginTop * mm, page.marginRight * mm,
                                    page.marginBottom * mm),
                          QPageLayout::Millimeter);
}

int RenderReport(const ReportGrid &grid, QPagedPaintDevice &device, const WorkProgress &progress)
{
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    const double dpi = device.logicalDpiY();
    const QRectF paintRect = device.pageLayout().paintRectPixels(int(dpi));
    const double devicePerUnit = dpi / 254.0;
    double tableWidth = 0;
    for (int c = 1; c <= grid.columnCount(); ++c)
        tableWidth += grid.columnWidth(c);
    double zoom = 1.0;
    const double availableWidth = paintRect.width() / devicePerUnit;
    if (grid.page().shrinkToWidth && tableWidth > availableWidth && tableWidth > 0)
        zoom = availableWidth / tableWidth;
    const double unit = devicePerUnit * zoom;

    const int position = std::clamp(grid.page().pageNumberPosition, 0, 6);
    const double numberStrip = position == 0 ? 0.0 : 1.5 * PageNumberSize * devicePerUnit;
    const int header = std::min(grid.headerRows(), grid.rowCount());
    double headerHeight = 0;
    for (int r = 1; r <= header; ++r)
        headerHeight += grid.rowHeight(r) * unit;
    const double bodyHeight = (paintRect.height() - numberStrip - headerHeight) / unit;
    const QList<ReportPage> pages = PaginateReport(grid, bodyHeight);

    const KeepFreedMemory keepFreedMemory;
    const FastPageCompression fastPages;
    GridPainter cells(grid, painter, unit, paintRect.width());
    QFont numberFont;
    numberFont.setFamilies({QStringLiteral("宋体"), QStringLiteral("WenQuanYi Micro Hei")});
    numberFont.setPixelSize(std::max(1, qRound(PageNumberSize * devicePerUnit)));
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (!ContinueWork(progress, p, pages.size())) {
            painter.end();
            return 0;
        }
        if (p > 0)
            device.newPage();
        const double top = position >= 1 && position <= 3 ? numberStrip : 0.0;
        double y = top;
        if (header > 0)
            y = cells.paintRows(1, header, y);
        if (pages[p].lastRow >= pages[p].firstRow)
            cells.paintRows(pages[p].firstRow, pages[p].lastRow, y);
        if (position != 0) {
            const double stripTop = position <= 3 ? 0.0 : paintRect.height() - numberStrip;
            const Qt::Alignment horizontal = (position - 1) % 3 == 0 ? Qt::AlignLeft
                : (position - 1) % 3 == 1                           ? Qt::AlignHCenter
                                                                    : Qt::AlignRight;
            painter.setFont(numberFont);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, stripTop, paintRect.width(), numberStrip), horizontal | Qt::AlignVCenter,
                             QStringLiteral("第 %1 页 / 共 %2 页").arg(p + 1).arg(pages.size()));
            cells.forgetPainterState();
        }
    }
    painter.end();
    return ContinueWork(progress, pages.size(), pages.size()) ? int(pages.size()) : 0;
}

bool WriteReportPdf(const ReportGrid &grid, const QString &path, QString *error, const WorkProgress &progress)
{
    const QString shownPath = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    // An unfinished file is removed; an earlier one stays until the new one is complete.
    PartialFile file(path);
    if (!file.create()) {
        if (error)
            *error = QStringLiteral("无法创建文件「%1」，文件夹可能不存在或没有写入权限。").arg(shownPath);
        return false;
    }
    {
        QPdfWriter writer(&file.file());
        writer.setCreator(QStringLiteral("Vanteo"));
        writer.setResolution(600);
        writer.setPageSize(QPageSize(QPageSize::A4));
        ApplyPageSettings(grid, writer);
        if (RenderReport(grid, writer, progress) == 0) {
            if (error)
                *error = QStringLiteral("报表的页面没能画进PDF文件。");
            return false;
        }
    }
    if (!file.replace()) {
        if (error)
            *error = QStringLiteral("写入文件「%1」失败，磁盘可能已满或没有写入权限。").arg(shownPath);
        return false;
    }
    return true;
}

} // namespace vanteo

// The PDF engine compresses every page through zlib's deflateInit at the default level, with no
// setting for it; a report's pages are mostly text operators that compress about as well at the
// fastest level, in a third of the time, so while a report is painted on this thread its pages
// get that level (the file comes out about a third larger; what it shows is the same). Every
// other use of zlib keeps the level it asks for. This is zlib's own deflateInit_, with the
// level chosen here.
extern "C" int deflateInit_(z_streamp stream, int level, const char *version, int streamSize)
{
    constexpr int DefaultMemoryLevel = 8; // zlib's DEF_MEM_LEVEL
    return deflateInit2_(stream, vanteo::paintingReport ? Z_BEST_SPEED : level, Z_DEFLATED, MAX_WBITS,
                         DefaultMemoryLevel, Z_DEFAULT_STRATEGY, version, streamSize);
}
