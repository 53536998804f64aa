#include "data/Gbk.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace vanteo {

namespace {

// GBK code of every UTF-16 code unit: below 0x100 a single byte, otherwise lead * 256 + trail.
// Lists sort and measure 100,000 rows through these functions, and one ICU conversion per call
// costs far more than a table look-up; GBK maps each character on its own, so asking the
// codec once per character gives exactly what it would give for whole texts.
using CodeTable = std::array<quint16, 0x10000>;

constexpr quint16 Unmappable = '?';

std::unique_ptr<CodeTable> buildCodeTable()
{
    auto table = std::make_unique<CodeTable>();
    table->fill(Unmappable); // lone surrogates keep this
    for (char16_t c = 0; c < 0x80; ++c)
        (*table)[c] = c;

    // One conversion for the whole plane: each character is followed by a newline, which no
    // non-ASCII character's bytes contain, so the output splits back into characters.
    QString all;
    all.reserve(2 * 0x10000);
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        all += QChar(char16_t(c));
        all += u'\n';
    }
    QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
    const QByteArray bytes = encoder.encode(all);

    const auto codeOf = [](QByteArrayView b) -> quint16 {
        // ICU writes nothing for default-ignorable characters (zero-width space, ...); like
        // any other character GBK lacks, they take the place of one "?".
        if (b.size() == 1)
            return quint8(b[0]);
        if (b.size() == 2)
            return quint16(quint8(b[0]) << 8 | quint8(b[1]));
        return Unmappable;
    };

    qsizetype pos = 0;
    bool inStep = true;
    for (char32_t c = 0x80; c < 0x10000 && inStep; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const qsizetype end = bytes.indexOf('\n', pos);
        inStep = end >= 0;
        if (inStep) {
            (*table)[c] = codeOf(QByteArrayView(bytes).sliced(pos, end - pos));
            pos = end + 1;
        }
    }
    if (inStep && pos == bytes.size())
        return table;

    // Should a codec ever put a newline into a character's bytes, ask character by character.
    for (char32_t c = 0x80; c < 0x10000; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF)
            continue;
        const char16_t unit = char16_t(c);
        QStringEncoder single("GBK", QStringConverter::Flag::Stateless);
        (*table)[c] = codeOf(QByteArray(single.encode(QStringView(&unit, 1))));
    }
    return table;
}

const CodeTable &codeTable()
{
    static const std::unique_ptr<CodeTable> table = buildCodeTable();
    return *table;
}

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

bool isAscii(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

// GBK bytes of a text made only of ASCII and the CJK ideographs U+4E00..U+9FA5, which GBK holds
// in full, two bytes each (checked against the codec by the tests); none for any other text.
// Names and type lists are such texts, and need no table then.
std::optional<qsizetype> commonTextLength(QStringView text)
{
    qsizetype length = 0;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80)
            length += 1;
        else if (u >= 0x4E00 && u <= 0x9FA5)
            length += 2;
        else
            return std::nullopt;
    }
    return length;
}

// Walks a text one character at a time, giving each character's GBK code and how many UTF-16
// units it took. Characters outside the basic plane are not in GBK: one "?" each.
struct GbkCursor
{
    QStringView text;
    qsizetype pos = 0;
    const CodeTable &table = codeTable();

    bool atEnd() const { return pos >= text.size(); }
    quint16 next()
    {
        const char16_t c = text[pos].unicode();
        ++pos;
        if (isHighSurrogate(c) && pos < text.size() && isLowSurrogate(text[pos].unicode())) {
            ++pos;
            return Unmappable;
        }
        return table[c];
    }
};

int byteCount(quint16 code) { return code > 0xFF ? 2 : 1; }

// Letters GBK holds in both cases: the lower-case block sits at a fixed distance after the
// upper-case block in the same row (checked against the codec for every letter).
quint16 upperCode(quint16 code)
{
    if (code >= 'a' && code <= 'z')
        return code - 0x20;
    if (code >= 0xA3E1 && code <= 0xA3FA) // full-width Latin
        return code - 0x20;
    if (code >= 0xA6C1 && code <= 0xA6D8) // Greek
        return code - 0x20;
    if (code >= 0xA7D1 && code <= 0xA7F1) // Cyrillic, including yo
        return code - 0x30;
    return code;
}

void appendCode(QByteArray &out, quint16 code)
{
    if (code > 0xFF)
        out.append(char(code >> 8));
    out.append(char(code & 0xFF));
}

// The upper-cased GBK bytes of a text, one byte at a time, without building the byte string.
struct UpperByteCursor
{
    GbkCursor chars;
    int pendingTrail = -1;

    // The next byte, or -1 at the end.
    int next()
    {
        if (pendingTrail >= 0) {
            const int b = pendingTrail;
            pendingTrail = -1;
            return b;
        }
        if (chars.atEnd())
            return -1;
        const quint16 code = upperCode(chars.next());
        if (code > 0xFF) {
            pendingTrail = code & 0xFF;
            return code >> 8;
        }
        return code;
    }
};

} // namespace

QByteArray GbkEncode(QStringView text)
{
    if (isAscii(text))
        return text.toLatin1();
    QByteArray out;
    out.reserve(text.size() * 2);
    GbkCursor cursor{text};
    while (!cursor.atEnd())
        appendCode(out, cursor.next());
    return out;
}

QString GbkDecode(QByteArrayView bytes)
{
    bool ascii = true;
    for (char b : bytes) {
        if (quint8(b) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return QString::fromLatin1(bytes);

    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    // A stateless decoder silently drops a lead byte left alone at the very end.
    qsizetype i = 0;
    while (i < bytes.size())
        i += (quint8(bytes[i]) >= 0x81 && quint8(bytes[i]) <= 0xFE) ? 2 : 1;
    if (i > bytes.size())
        text += QChar(QChar::ReplacementCharacter);
    return text;
}

bool GbkCanEncode(QStringView text)
{
    if (commonTextLength(text))
        return true;
    GbkCursor cursor{text};
    while (!cursor.atEnd()) {
        const qsizetype start = cursor.pos;
        if (cursor.next() == Unmappable && text[start] != u'?')
            return false;
    }
    return true;
}

qsizetype GbkLength(QStringView text)
{
    if (const std::optional<qsizetype> common = commonTextLength(text))
        return *common;
    qsizetype length = 0;
    GbkCursor cursor{text};
    while (!cursor.atEnd())
        length += byteCount(cursor.next());
    return length;
}

bool GbkFits(QStringView text, qsizetype maxBytes)
{
    // No UTF-16 unit takes more than two bytes, so most texts are known to fit without looking
    // their characters up.
    return text.size() * 2 <= maxBytes || GbkLength(text) <= maxBytes;
}

QString GbkCut(const QString &text, qsizetype maxBytes)
{
    if (maxBytes <= 0)
        return QString();
    if (GbkFits(text, maxBytes))
        return text;
    qsizetype length = 0;
    GbkCursor cursor{text};
    while (!cursor.atEnd()) {
        const qsizetype start = cursor.pos;
        length += byteCount(cursor.next());
        if (length > maxBytes)
            return text.left(start);
    }
    return text;
}

QByteArray GbkUpperKey(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    AppendGbkUpperKey(text, out);
    return out;
}

void AppendGbkUpperKey(QStringView text, QByteArray &out)
{
    if (isAscii(text)) {
        for (QChar c : text) {
            const char16_t u = c.unicode();
            out.append(char(u >= u'a' && u <= u'z' ? u - 0x20 : u));
        }
        return;
    }
    GbkCursor cursor{text};
    while (!cursor.atEnd())
        appendCode(out, upperCode(cursor.next()));
}

int GbkCompareUpper(QStringView a, QStringView b)
{
    // ASCII is one byte per character: compare directly up to the first other character.
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < common; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= 0x80 || y >= 0x80)
            break;
        if (x >= u'a' && x <= u'z')
            x -= 0x20;
        if (y >= u'a' && y <= u'z')
            y -= 0x20;
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (i == common)
        return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;

    UpperByteCursor ca{GbkCursor{a.sliced(i)}};
    UpperByteCursor cb{GbkCursor{b.sliced(i)}};
    for (;;) {
        const int x = ca.next();
        const int y = cb.next();
        if (x != y)
            return x < y ? -1 : 1; // the end (-1) sorts before any byte
        if (x < 0)
            return 0;
    }
}

} // namespace vanteo
