#include "exchange/CsvFileReader.h"

#include "data/Gbk.h"
#include "exchange/SheetRows.h"

#include <QStringDecoder>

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

bool decode(QByteArrayView bytes, QString *text)
{
    static constexpr char Bom[] = "\xEF\xBB\xBF";
    const bool hasBom = bytes.startsWith(QByteArrayView(Bom, 3));
    const QByteArrayView body = hasBom ? bytes.sliced(3) : bytes;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    *text = utf8.decode(body);
    if (!utf8.hasError())
        return true;
    if (hasBom)
        return false; // a BOM promises UTF-8
    *text = GbkDecode(body);
    // GBK has no form of U+FFFD, so one in the result marks bytes GBK does not know either.
    return !text->contains(QChar::ReplacementCharacter);
}

} // namespace

bool ReadCsv(QByteArrayView bytes, SheetRows &rows, QString *error)
{
    if (!looksLikeText(bytes))
        return failWith(error, QStringLiteral("这个文件不是CSV文本文件（含有二进制数据），无法导入。"));
    QString text;
    if (!decode(bytes, &text))
        return failWith(error, QStringLiteral("这个文件的文字既不是UTF-8也不是GBK编码，无法导入。"));

    // The cells never hold more than the file's text.
    rows.reserveText(text.size());
    const QChar *at = text.constData();
    const QChar *const end = at + text.size();
    qint64 record = 0;
    QString field;
    while (at < end) {
        rows.startRow(++record);
        int column = 0;
        for (;;) {
            // One field.
            if (*at == u'"') {
                field.clear();
                ++at;
                for (;;) {
                    const QChar *quote = at;
                    while (quote < end && *quote != u'"')
                        ++quote;
                    field.append(at, quote - at);
                    if (quote >= end) { // an unclosed quote runs to the end
                        at = end;
                        break;
                    }
                    at = quote + 1;
                    if (at < end && *at == u'"') {
                        field.append(u'"');
                        ++at;
                        continue;
                    }
                    break;
                }
                // Anything between the closing quote and the separator is kept as it stands.
                const QChar *rest = at;
                while (at < end && *at != u',' && *at != u'\n' && *at != u'\r')
                    ++at;
                field.append(rest, at - rest);
                rows.setCell(column, field);
            } else {
                const QChar *start = at;
                while (at < end && *at != u',' && *at != u'\n' && *at != u'\r')
                    ++at;
                rows.setCell(column, QStringView(start, at - start));
            }
            ++column;
            if (at < end && *at == u',') {
                ++at;
                continue;
            }
            break;
        }
        // The record's end: CRLF, LF or a lone CR.
        if (at < end && *at == u'\r')
            ++at;
        if (at < end && *at == u'\n')
            ++at;
    }
    rows.finish();
    return true;
}

} // namespace vanteo
