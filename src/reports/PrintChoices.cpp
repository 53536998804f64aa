/*
 * Turns the setup window's texts and boxes into fields of a report request: the date line, rows
 * per page, body and title font sizes in report units, and the background colour scheme.
 */
#include "reports/PrintChoices.h"

#include "data/Conversions.h"

namespace vanteo {

QString PrintDateLine(const QDate &date)
{
    return QStringLiteral("打印日期:%1年%2月%3日").arg(date.year()).arg(date.month()).arg(date.day());
}

int RowsPerPage(const QString &text)
{
    return text.isEmpty() ? 0 : TruncatedInt(TextToNumber(text));
}

int BodyFontSize(const QString &text, double listPointSize)
{
    // An empty text takes the list's size in report units: 9 pt gives 9 × 3.3 = 29.7, truncated to
    // 29.
    return TruncatedInt(text.isEmpty() ? listPointSize * ReportUnitsPerPoint : TextToNumber(text));
}

TitleFont TitleFontOf(const QFont &font, int colour)
{
    TitleFont title;
    title.name = font.family();
    title.colour = QString::number(colour);
    title.bold = font.bold() ? QStringLiteral("1") : QStringLiteral("0");
    title.size = NumberToText(font.pointSizeF() * ReportUnitsPerPoint);
    return title;
}

QFont DefaultTitleFont()
{
    return QFont(QStringLiteral("宋体"), 16);
}

// The palette is tested first and has no even colour (0); with no box checked the scheme is
// default-constructed, as for noColours.
ColourScheme ColourSchemeOf(const PrintSettings &settings)
{
    if (settings.palette)
        return {1, PaletteHeaderColour, PaletteRowColour, 0};
    if (settings.noColours)
        return {};
    if (settings.byRows)
        return {2, settings.rowHeaderColour, settings.oddRowColour, settings.evenRowColour};
    if (settings.byColumns)
        return {3, settings.columnHeaderColour, settings.oddColumnColour, settings.evenColumnColour};
    return {};
}

} // namespace vanteo
