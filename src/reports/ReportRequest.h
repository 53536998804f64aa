#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace vanteo {

class RecordListModel;
class RecordListView;

// The title font as the setup window hands it over: texts, read with TextToNumber.
struct TitleFont
{
    QString name = QStringLiteral("宋体");
    QString colour = QStringLiteral("0"); // 0xBBGGRR in decimal
    QString bold = QStringLiteral("0");   // "1" for bold
    QString size = QStringLiteral("52.8"); // point size x 3.3
};

// Background colours: mode 0 none, 1 built-in palette (c1 header and totals, c2 data rows),
// 2 by rows (c1 header, c2 odd rows, c3 even rows), 3 by columns (c1 header, c2 odd columns,
// c3 even columns).
struct ColourScheme
{
    int mode = 0;
    int c1 = 0;
    int c2 = 0;
    int c3 = 0;
};

// 0xBBGGRR (red in the low byte) and back.
inline QColor ColourFromBgr(int colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

inline int BgrFromColour(const QColor &colour)
{
    return colour.red() | colour.green() << 8 | colour.blue() << 16;
}

// Colours of the built-in palette.
inline constexpr int PaletteHeaderColour = 222 | 223 << 8 | 206 << 16;
inline constexpr int PaletteRowColour = 239 | 239 << 8 | 222 << 16;

// A computed column: its header text and its formula over the printed columns.
struct CustomColumn
{
    QString name;
    QString formula;
};

// Totals codes, the first text of ReportRequest::totals.
inline const QString TotalsNone = QStringLiteral("零");
inline const QString TotalsCount = QStringLiteral("一");
inline const QString TotalsStatistics = QStringLiteral("二");

// Everything the operator chose for one report.
struct ReportRequest
{
    QString title;
    TitleFont titleFont;
    QString dateLine;
    QList<int> columns; // 0-based list columns, in print order
    bool sequenceColumn = false;
    int rowsPerPage = 0;
    int lineStyle = 1;   // 0..4
    int paper = -1;      // -1 when none chosen
    int orientation = 1; // 0 portrait, 1 landscape
    int bodyFontSize = 30;
    // The totals code, then (for statistics) the names of the columns to sum.
    QStringList totals{TotalsNone};
    int pageNumberPosition = -1;
    ColourScheme colours;
    QString remark;
    QList<CustomColumn> customColumns;
};

// What a report reads of the list it prints: its rows as they stand, and per column the width
// in pixels and the alignment (0 left, 1 centre, 2 right).
struct ReportSource
{
    const RecordListModel *model = nullptr;
    QList<int> columnWidths;
    QList<int> columnAlignments;
    bool reportView = true;
    double fontPointSize = 9.0;
};

ReportSource SourceOf(const RecordListView &list);

} // namespace vanteo
