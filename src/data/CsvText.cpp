/*
 * Writes CSV records and adds or removes a one-apostrophe guard that keeps spreadsheet programs
 * from running exported cells as formulas. Through the unit overloads, the templates work on UTF-8
 * bytes and on text alike. Guarding and unguarding test the same condition, so each undoes the
 * other.
 */
#include "data/CsvText.h"

#include <QRegularExpression>

namespace vanteo {

namespace {

bool startsFormula(char16_t c)
{
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

char16_t unit(char c)
{
    // Cast through unsigned char so that UTF-8 bytes of 0x80 and above map to 0x80–0xFF and match
    // none of the ASCII tests.
    return static_cast<unsigned char>(c);
}
char16_t unit(QChar c)
{
    return c.unicode();
}

// Whether apostrophes, then one of the characters a formula starts with, lead the cell. Both
// are ASCII, so UTF-8 bytes answer as their decoded text would.
template <typename View>
bool apostrophesBeforeFormula(View cell)
{
    qsizetype at = 0;
    while (at < cell.size() && unit(cell[at]) == u'\'')
        ++at;
    return at < cell.size() && startsFormula(unit(cell[at]));
}

template <typename View>
View withoutGuard(View cell)
{
    // Example: "'=1" gives "=1", "''=1" gives "'=1", and "'abc" stays as it is.
    if (!cell.isEmpty() && unit(cell[0]) == u'\'' && apostrophesBeforeFormula(cell))
        return cell.sliced(1);
    return cell;
}

} // namespace

QString CsvRecord(const QStringList &fields)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += u',';
        const QString &field = fields[i];
        // Other fields are written bare, leading and trailing spaces included.
        if (field.contains(u',') || field.contains(u'"') || field.contains(u'\n') || field.contains(u'\r')) {
            QString quoted = field;
            quoted.replace(u'"', QStringLiteral("\"\""));
            line += u'"' + quoted + u'"';
        } else {
            line += field;
        }
    }
    return line + u'\n';
}

QString WithFormulaGuard(const QString &cell)
{
    if (!apostrophesBeforeFormula(QStringView(cell)))
        return cell;
    static const QRegularExpression plainNumber(QRegularExpression::anchoredPattern(QStringLiteral("-?[0-9]+(\\.[0-9]+)?")));
    // "-200" and "-20.5" stay unguarded, but "-200元" gets the apostrophe.
    if (plainNumber.match(cell).hasMatch())
        return cell;
    return u'\'' + cell;
}

QByteArrayView WithoutFormulaGuard(QByteArrayView utf8)
{
    return withoutGuard(utf8);
}

QStringView WithoutFormulaGuard(QStringView cell)
{
    return withoutGuard(cell);
}

} // namespace vanteo
