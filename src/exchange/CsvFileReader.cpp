#include "exchange/CsvFileReader.h"

#include "data/CsvText.h"
#include "data/Gbk.h"
#include "exchange/SheetRows.h"

namespace vanteo {

namespace {

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Text files hold no control bytes but tab, line feed, carriage return (and the form feed some
// programs leave at the end).
bool looksLikeText(QByteArrayView bytes)
{
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < 0x20 && value != '\t' && value != '\n' && value != '\r' && value != '\f')
            return false;
        if (value == 0x7f)
            return false;
    }
    return true;
}

// Every field ends at a comma or a line end (or the end of the text).
qsizetype cellsAtMost(QByteArrayView bytes)
{
    qsizetype separators = 0;
    for (const char c : bytes)
        separators += c == ',' || c == '\n' || c == '\r';
    return separators + 1;
}

// The value of a character of either kind the reader splits: UTF-8 bytes or UTF-16 units.
char16_t unit(char c)
{
    return static_cast<unsigned char>(c);
}
char16_t unit(QChar c)
{
    return c.unicode();
}

// Splits text into records and fields and hands each field to cell(column, field) as a View
// of the text (QByteArrayView of UTF-8 bytes or QStringView), or of Field for a quoted one. The separators are ASCII, so
// UTF-8 bytes split as their decoded text would.
template <typename Char, typename Field, typename View, typename Cell>
void splitRecords(const Char *at, const Char *const end, SheetRows &rows, Cell cell)
{
    const auto endsField = [](Char c) { return unit(c) == u',' || unit(c) == u'\n' || unit(c) == u'\r'; };
    qint64 record = 0;
    Field quoted; // a quoted field, without its quotes
    while (at < end) {
        rows.startRow(++record);
        int column = 0;
        for (;;) {
            // One field (an empty one after a comma at the very end).
            if (at < end && unit(*at) == u'"') {
                quoted.resize(0);
                ++at;
                for (;;) {
                    const Char *quote = at;
                    while (quote < end && unit(*quote) != u'"')
                        ++quote;
                    quoted.append(at, quote - at);
                    if (quote >= end) { // an unclosed quote runs to the end
                        at = end;
                        break;
                    }
                    at = quote + 1;
                    if (at < end && unit(*at) == u'"') {
                        quoted.append(*at);
                        ++at;
                        continue;
                    }
                    break;
                }
                // Anything between the closing quote and the separator is kept as it stands.
                const Char *rest = at;
                while (at < end && !endsField(*at))
                    ++at;
                quoted.append(rest, at - rest);
                cell(column, View(quoted));
            } else {
                const Char *start = at;
                while (at < end && !endsField(*at))
                    ++at;
                cell(column, View(start, at - start));
            }
            ++column;
            if (at < end && unit(*at) == u',') {
                ++at;
                continue;
            }
            break;
        }
        // The record's end: CRLF, LF or a lone CR.
        if (at < end && unit(*at) == u'\r')
            ++at;
        if (at < end && unit(*at) == u'\n')
            ++at;
    }
    rows.finish();
}

} // namespace

bool ReadCsv(QByteArrayView bytes, SheetRows &rows, QString *error)
{
    if (!looksLikeText(bytes))
        return failWith(error, QStringLiteral("这个文件不是CSV文本文件（含有二进制数据），无法导入。"));
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    const bool hasBom = bytes.startsWith(QByteArrayView(Bom, 3));
    const QByteArrayView body = hasBom ? bytes.sliced(3) : bytes;
    if (body.isValidUtf8()) {
        // Split as bytes, each field decoded straight into the rows: no copy of the whole text.
        rows.reserve(body.size(), cellsAtMost(body)); // never more UTF-16 units than UTF-8 bytes
        splitRecords<char, QByteArray, QByteArrayView>(
            body.data(), body.data() + body.size(), rows,
            [&](int column, QByteArrayView utf8) { rows.setUtf8Cell(column, WithoutFormulaGuard(utf8)); });
        return true;
    }
    const QString text = hasBom ? QString() : GbkDecode(body); // a BOM promises UTF-8
    // GBK has no form of U+FFFD, so one in the result marks bytes GBK does not know either.
    if (text.isNull() || text.contains(QChar::ReplacementCharacter))
        return failWith(error, QStringLiteral("这个文件的文字既不是UTF-8也不是GBK编码，无法导入。"));
    rows.reserve(text.size(), cellsAtMost(body));
    splitRecords<QChar, QString, QStringView>(text.constData(), text.constData() + text.size(), rows,
                                 [&](int column, QStringView cell) { rows.setCell(column, WithoutFormulaGuard(cell)); });
    return true;
}

} // namespace vanteo
