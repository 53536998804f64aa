#pragma once

// The fields of a report request that the setup window derives from its texts and boxes.

#include "reports/PrintSettings.h"
#include "reports/ReportRequest.h"

#include <QDate>
#include <QFont>
#include <QString>

namespace vanteo {

// ReportRequest counts font sizes in 0.1 mm; a point is about 0.33 mm.
inline constexpr double ReportUnitsPerPoint = 3.3;

// "打印日期:" and the date as "2024年3月5日" (no leading zeros).
QString PrintDateLine(const QDate &date);

// 0 (fill each page) for an empty text, else the number in it truncated toward zero.
int RowsPerPage(const QString &text);

// The number in the text truncated toward zero; an empty text follows the list's font.
int BodyFontSize(const QString &text, double listPointSize);

// Family, colour (0xBBGGRR), bold flag and point size in report units, as the report reads them.
TitleFont TitleFontOf(const QFont &font, int colour);

// The title font before the operator picks one.
QFont DefaultTitleFont();

// The background colours of the colour choice: none, the palette, or one of the two own
// schemes with its three colours.
ColourScheme ColourSchemeOf(const PrintSettings &settings);

} // namespace vanteo
