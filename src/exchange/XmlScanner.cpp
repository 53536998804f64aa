/*
 * A pull scanner for XML that arrives in chunks from a Source callback: each next() returns one
 * token (start tag, end tag, text, end or failure) and skips the declaration, processing
 * instructions, comments and a leading byte order mark. Bytes collect in m_buffer; fill() drops
 * those before the current token and reads more, refusing any token of MaxTokenBytes or more.
 * Texts and attribute values are decoded in place, so m_text, m_name and the attribute views point
 * into the buffer and can go stale once scanning moves on. Open names are stacked in m_openNames
 * so that each end tag must match, and the first failure sticks.
 */
#include "exchange/XmlScanner.h"

#include <algorithm>
#include <cstring>

namespace vanteo {

namespace {

// The least free space fill() keeps behind the buffered bytes before each read from the source.
constexpr qsizetype ChunkBytes = 256 << 10;
// A single tag or text beyond this is no part of a workbook (a cell holds 32,767 characters).
constexpr qsizetype MaxTokenBytes = 16 << 20;
// A start tag with more attributes than this fails as malformed.
constexpr qsizetype MaxAttributes = 256;
// Returned inside the scanner for markup that gives no token (comments, declarations).
constexpr auto Skipped = static_cast<XmlScanner::Token>(-1);

// Chooses how decodeText treats a text: references are resolved except in Cdata, and in Attribute
// every line end and tab becomes a space.
enum class TextKind { Content, Attribute, Cdata };

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// XML's Char range: tab, line feed, carriage return and the planes without the surrogates and
// U+FFFE, U+FFFF.
bool isXmlChar(char32_t code)
{
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD)
        || (code >= 0x10000 && code <= 0x10FFFF);
}

// The length of the well-formed UTF-8 sequence of an XML character at s, 0 when there is none.
int utf8Length(const char *s, qsizetype available)
{
    const auto at = [s](int i) { return static_cast<unsigned char>(s[i]); };
    // Whether byte i is buffered and within [lowest, highest]; the default range takes any
    // continuation byte.
    const auto continues = [&](int i, unsigned lowest = 0x80, unsigned highest = 0xBF) {
        return i < available && at(i) >= lowest && at(i) <= highest;
    };
    const unsigned lead = at(0);
    if (lead < 0xC2)
        return 0; // a continuation byte or an overlong form
    if (lead < 0xE0)
        return continues(1) ? 2 : 0;
    // Three bytes: after E0 the second byte must be at least A0, which refuses overlong forms, and
    // after ED at most 9F, which refuses the surrogates. For example E4 B8 AD gives 3.
    if (lead < 0xF0) {
        if (!continues(1, lead == 0xE0 ? 0xA0 : 0x80, lead == 0xED ? 0x9F : 0xBF) || !continues(2))
            return 0;
        return lead == 0xEF && at(1) == 0xBF && at(2) >= 0xBE ? 0 : 3; // U+FFFE and U+FFFF are no characters
    }
    // Four bytes: after F0 at least 90, again against overlong forms, and after F4 at most 8F, so
    // nothing beyond U+10FFFF passes.
    if (lead < 0xF5)
        return continues(1, lead == 0xF0 ? 0x90 : 0x80, lead == 0xF4 ? 0x8F : 0xBF) && continues(2) && continues(3) ? 4 : 0;
    // Leads F5 to FF could only start sequences above U+10FFFF.
    return 0;
}

// Encodes a code point as 1 to 4 UTF-8 bytes at out and returns the count; U+4E2D gives E4 B8 AD.
// Its only caller passes code points that referencedCharacter has already range-checked.
int writeUtf8(char32_t code, char *out)
{
    if (code < 0x80) {
        out[0] = char(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = char(0xC0 | (code >> 6));
        out[1] = char(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = char(0xE0 | (code >> 12));
        out[1] = char(0x80 | ((code >> 6) & 0x3F));
        out[2] = char(0x80 | (code & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (code >> 18));
    out[1] = char(0x80 | ((code >> 12) & 0x3F));
    out[2] = char(0x80 | ((code >> 6) & 0x3F));
    out[3] = char(0x80 | (code & 0x3F));
    return 4;
}

// The character a reference names ("lt", "#38", "#x26"); 0 when it names none.
char32_t referencedCharacter(QByteArrayView name)
{
    // The five predefined entities; any other name must be a character reference.
    if (name == "lt")
        return '<';
    if (name == "gt")
        return '>';
    if (name == "amp")
        return '&';
    if (name == "apos")
        return '\'';
    if (name == "quot")
        return '"';
    if (name.size() < 2 || name[0] != '#')
        return 0;
    // Only a lowercase x marks hex: with "#X26" the X is no decimal digit, so the reference fails.
    const bool hex = name[1] == 'x';
    const QByteArrayView digits = name.sliced(hex ? 2 : 1);
    // At most eight digits keep code far within quint64 until the range check below.
    if (digits.isEmpty() || digits.size() > 8)
        return 0;
    quint64 code = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        // "#x26" gives 2 × 16 + 6 = 38, the code of &.
        code = code * (hex ? 16 : 10) + quint64(digit);
    }
    // Zero is no XML character, so returning 0 cannot be mistaken for a character; surrogate
    // references such as "#xD800" fail here too.
    return code <= 0x10FFFF && isXmlChar(char32_t(code)) ? char32_t(code) : 0;
}

// Decodes text in place (a reference is never shorter than its character): references resolved
// (not in CDATA), line ends made \n, and in attribute values every white space a space, as XML
// wants. The new length, or -1 when the text is not well formed.
bool isPlain(char c)
{
    // Printable ASCII other than & and <, copied unchanged by decodeText.
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x80 && c != '&' && c != '<';
}

// The write position out never passes the read position i, so bytes are moved forward only. For
// example "a&amp;b": the & at i = 1 finds ; at 5, writes & at out = 1 and goes on at i = 6, giving
// "a&b" with length 3.
qsizetype decodeText(char *s, qsizetype length, TextKind kind)
{
    // Plain ASCII stays where it is: most texts need no byte moved.
    qsizetype i = 0;
    while (i < length && isPlain(s[i]))
        ++i;
    qsizetype out = i;
    while (i < length) {
        const char c = s[i];
        if (isPlain(c)) {
            s[out++] = c;
            ++i;
        } else if (c == '&' && kind != TextKind::Cdata) {
            qsizetype semicolon = i + 1;
            // The search for ; looks only a short way past &, enough for any name
            // referencedCharacter accepts, so an unterminated & fails without scanning the rest of
            // the text.
            while (semicolon < length && semicolon - i <= 12 && s[semicolon] != ';')
                ++semicolon;
            if (semicolon >= length || s[semicolon] != ';')
                return -1;
            const char32_t code = referencedCharacter(QByteArrayView(s + i + 1, semicolon - i - 1));
            if (code == 0)
                return -1;
            out += writeUtf8(code, s + out);
            i = semicolon + 1;
        } else if (c == '&' || (c == '<' && kind == TextKind::Cdata)) {
            s[out++] = c;
            ++i;
        } else if (c == '\r') {
            s[out++] = kind == TextKind::Attribute ? ' ' : '\n';
            ++i;
            if (i < length && s[i] == '\n')
                ++i;
        } else if (c == '\n' || c == '\t') {
            s[out++] = kind == TextKind::Attribute ? ' ' : c;
            ++i;
        } else if (static_cast<unsigned char>(c) < 0x80) {
            return -1; // a control character, or < in an attribute value
        } else {
            // A byte from 0x80 must open a well-formed UTF-8 character, whose bytes are then
            // copied unchanged.
            const int n = utf8Length(s + i, length - i);
            if (n == 0)
                return -1;
            for (int k = 0; k < n; ++k)
                s[out++] = s[i++];
        }
    }
    return out;
}

// A byte from 0x80 is taken as the start of a multibyte character; isValidName checks its UTF-8
// form.
bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

// Names are checked bytewise: an ASCII letter, _ or : first, then digits, - and . as well, with
// any well-formed UTF-8 character allowed anywhere.
bool isValidName(QByteArrayView name)
{
    if (name.isEmpty() || !isNameStart(name[0]))
        return false;
    for (qsizetype i = 0; i < name.size();) {
        const char c = name[i];
        if (static_cast<unsigned char>(c) >= 0x80) {
            const int n = utf8Length(name.data() + i, name.size() - i);
            if (n == 0)
                return false;
            i += n;
        } else if (isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.') {
            ++i;
        } else {
            return false;
        }
    }
    return true;
}

// The part after the last colon, so "x:row" and "row" both give "row"; a name without a colon
// comes back whole.
QByteArrayView localName(QByteArrayView name)
{
    for (qsizetype i = name.size(); i > 0; --i)
        if (name[i - 1] == ':')
            return name.sliced(i);
    return name;
}

} // namespace

XmlScanner::XmlScanner(Source source) : m_source(std::move(source)) {}

// Keeps only the first failure, so a later consequence cannot hide its cause; it always returns
// false so that callers can return its result directly.
bool XmlScanner::fail(Failure failure)
{
    if (m_failure == Failure::None)
        m_failure = failure;
    return false;
}

XmlScanner::Token XmlScanner::malformed()
{
    fail(Failure::Malformed);
    return Token::Failed;
}

// Reads once more from the source: true when bytes were added, false at the source's end or on a
// failure, which it records. The unread bytes from m_pos on move to the buffer's start first, so
// offsets measured from m_pos stay valid while pointers into the buffer do not.
bool XmlScanner::fill()
{
    if (m_sourceDone || m_failure != Failure::None)
        return false;
    // The current token already spans MaxTokenBytes without ending, so more bytes would only grow
    // the buffer.
    if (m_end - m_pos >= MaxTokenBytes)
        return fail(Failure::TokenTooLarge);
    // The bytes read before the current token are done with.
    if (m_pos > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + m_pos, size_t(m_end - m_pos));
        m_end -= m_pos;
        m_pos = 0;
    }
    // The buffer at least doubles and leaves at least ChunkBytes free; an empty buffer grows to
    // ChunkBytes.
    if (qsizetype(m_buffer.size()) - m_end < ChunkBytes)
        m_buffer.resize(std::max(m_buffer.size() * 2, size_t(m_end + ChunkBytes)));
    // A negative count from the source means failure, zero means its end.
    const qint64 got = m_source(m_buffer.data() + m_end, qint64(m_buffer.size()) - m_end);
    if (got < 0)
        return fail(Failure::SourceFailed);
    if (got == 0) {
        m_sourceDone = true;
        return false;
    }
    m_end += qsizetype(got);
    return true;
}

// Reads until count bytes from m_pos on are buffered; false when the source ends or fails first.
bool XmlScanner::readMore(qsizetype count)
{
    while (m_end - m_pos < count)
        if (!fill())
            return false;
    return true;
}

// The offset of needle from m_pos, at or after from, reading more as needed; -1 at the end of the
// input or on a failure.
qsizetype XmlScanner::find(QByteArrayView needle, qsizetype from)
{
    for (;;) {
        if (m_end - m_pos >= from + needle.size()) {
            const QByteArrayView searched(m_buffer.data() + m_pos + from, m_end - m_pos - from);
            const qsizetype at = searched.indexOf(needle);
            if (at >= 0)
                return from + at;
            // With 100 bytes buffered past m_pos and needle "]]>", the next search starts at 98.
            from = std::max(from, m_end - m_pos - needle.size() + 1); // the needle may straddle the next chunk
        }
        if (!fill())
            return -1;
    }
}

XmlScanner::Token XmlScanner::next()
{
    if (m_failure != Failure::None)
        return Token::Failed;
    // An empty-element tag such as <a/> gives its start on one call and the matching EndElement on
    // the next, which pops the name startElement pushed.
    if (m_closeEmptyElement) {
        m_closeEmptyElement = false;
        m_openNames.resize(size_t(m_openStarts.back()));
        m_openStarts.pop_back();
        return Token::EndElement;
    }
    // The attributes of the previous start tag are dropped before scanning on.
    m_attributes.clear();
    for (;;) {
        // m_next, set by the previous token, is where scanning resumes; skipped markup loops back
        // here.
        m_pos = m_next;
        if (!available(1)) {
            if (m_failure != Failure::None)
                return Token::Failed;
            if (!m_rootSeen || !m_openStarts.empty())
                return malformed(); // empty, or cut short
            return Token::End;
        }
        const Token token = m_buffer[size_t(m_pos)] == '<' ? markup() : characters();
        // Set after the first token, so a byte order mark is recognized only at the very start of
        // the part.
        m_started = true;
        if (token != Skipped)
            return token;
    }
}

// Text runs to the next <, or to the end of the input.
XmlScanner::Token XmlScanner::characters()
{
    qsizetype length = find("<", 0);
    if (length < 0) {
        if (m_failure != Failure::None)
            return Token::Failed;
        length = m_end - m_pos; // text at the very end: only white space may stand there
    }
    char *begin = m_buffer.data() + m_pos;
    m_next = m_pos + length;
    // A byte order mark may open the part.
    if (m_pos == 0 && !m_started && length >= 3 && std::memcmp(begin, "\xEF\xBB\xBF", 3) == 0) {
        m_next = m_pos + 3;
        return Skipped;
    }
    // Before the root or after it closes, any text other than white space fails, and white space
    // gives no token.
    if (m_openStarts.empty()) {
        for (qsizetype i = 0; i < length; ++i)
            if (!isSpace(begin[i]))
                return malformed();
        return Skipped;
    }
    // The decoded text may be shorter than the raw one; m_next already points past the raw text.
    const qsizetype decoded = decodeText(begin, length, TextKind::Content);
    if (decoded < 0)
        return malformed();
    m_text = QByteArrayView(begin, decoded);
    return Token::Text;
}

// Chooses by the byte after <: / for an end tag, ? for a declaration or processing instruction, !
// for a comment or CDATA, anything else for a start tag.
XmlScanner::Token XmlScanner::markup()
{
    if (!available(2))
        return malformed();
    const char second = m_buffer[size_t(m_pos) + 1];
    if (second == '/')
        return endElement();
    if (second == '?') { // the XML declaration or a processing instruction
        const qsizetype close = find("?>", 2);
        if (close < 0)
            return malformed();
        m_next = m_pos + close + 2;
        return Skipped;
    }
    if (second != '!')
        return startElement();
    const auto startsWith = [this](QByteArrayView opening) {
        return available(opening.size()) && QByteArrayView(m_buffer.data() + m_pos, opening.size()) == opening;
    };
    if (startsWith("<!--")) {
        const qsizetype close = find("-->", 4);
        if (close < 0)
            return malformed();
        m_next = m_pos + close + 3;
        return Skipped;
    }
    // CDATA is accepted only inside an element; before or after the root it fails like other <!
    // markup.
    if (startsWith("<![CDATA[") && !m_openStarts.empty())
        return cdata();
    // A DOCTYPE (whose entities a workbook never needs) or anything else.
    return malformed();
}

// The text between <![CDATA[ and ]]>, with line ends normalized but & and < kept; an empty section
// gives no token.
XmlScanner::Token XmlScanner::cdata()
{
    constexpr qsizetype Opening = 9;
    const qsizetype close = find("]]>", Opening);
    if (close < 0)
        return malformed();
    char *begin = m_buffer.data() + m_pos + Opening;
    m_next = m_pos + close + 3;
    const qsizetype decoded = decodeText(begin, close - Opening, TextKind::Cdata);
    if (decoded < 0)
        return malformed();
    m_text = QByteArrayView(begin, decoded);
    return decoded == 0 ? Skipped : Token::Text;
}

XmlScanner::Token XmlScanner::startElement()
{
    // The tag runs to the first > outside a quoted value.
    qsizetype close = 1;
    // Looks for the closing > in the buffered bytes; when they run out inside the tag, it reads
    // more and resumes at close. Offsets from m_pos survive the buffer move, and quote survives
    // too, so a > inside a quoted value that spans a chunk boundary is still skipped.
    for (char quote = 0;;) {
        if (close >= m_end - m_pos && !available(close + 1))
            return malformed();
        const char *const data = m_buffer.data() + m_pos;
        const qsizetype size = m_end - m_pos;
        for (; close < size; ++close) {
            const char c = data[close];
            if (quote != 0) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>' || c == '<') {
                break;
            }
        }
        if (close < size) {
            // A < outside quotes before any > means the tag never closed.
            if (data[close] == '<')
                return malformed();
            break;
        }
    }
    char *tag = m_buffer.data() + m_pos;
    // For "<a/>", close is 3, tag[2] is /, end becomes 2, and the name is tag[1..2), "a".
    const bool empty = tag[close - 1] == '/';
    const qsizetype end = empty ? close - 1 : close;
    qsizetype at = 1;
    while (at < end && !isSpace(tag[at]))
        ++at;
    const QByteArrayView name(tag + 1, at - 1);
    if (!isValidName(name))
        return malformed();
    for (;;) {
        const qsizetype spaceStart = at;
        while (at < end && isSpace(tag[at]))
            ++at;
        if (at == end)
            break;
        // Each attribute must follow white space, so <a x='1'y='2'> fails.
        if (at == spaceStart || qsizetype(m_attributes.size()) >= MaxAttributes)
            return malformed();
        const qsizetype nameStart = at;
        while (at < end && !isSpace(tag[at]) && tag[at] != '=')
            ++at;
        const QByteArrayView attributeName(tag + nameStart, at - nameStart);
        while (at < end && isSpace(tag[at]))
            ++at;
        if (!isValidName(attributeName) || at >= end || tag[at] != '=')
            return malformed();
        ++at;
        while (at < end && isSpace(tag[at]))
            ++at;
        if (at >= end || (tag[at] != '"' && tag[at] != '\''))
            return malformed();
        const char quote = tag[at];
        const qsizetype valueStart = at + 1;
        // A value runs to the next quote of the same kind; a quote of the other kind may stand
        // inside it.
        const char *valueEnd = static_cast<const char *>(std::memchr(tag + valueStart, quote, size_t(end - valueStart)));
        if (!valueEnd)
            return malformed();
        at = valueEnd - tag + 1;
        // The value is decoded in place between its quotes and can only shrink, so the closing
        // quote and at, already set past it, stay where they were.
        const qsizetype decoded = decodeText(tag + valueStart, valueEnd - (tag + valueStart), TextKind::Attribute);
        if (decoded < 0)
            return malformed();
        // Duplicates are compared by their full names, prefix included.
        for (const Attribute &earlier : m_attributes)
            if (SameBytes(earlier.name, attributeName))
                return malformed(); // named twice
        // Namespace declarations are no attributes of the element (xmlns:r would pass for r).
        if (attributeName != "xmlns" && !attributeName.startsWith("xmlns:"))
            m_attributes.push_back({attributeName, localName(attributeName), QByteArrayView(tag + valueStart, decoded)});
    }
    // Only the first element at depth zero can be the root.
    if (m_openStarts.empty()) {
        if (m_rootSeen)
            return malformed(); // a second root
        m_rootSeen = true;
    }
    // m_openNames holds every open name end to end and m_openStarts the offset where each begins:
    // after <a><bc>, m_openNames is "abc" and m_openStarts holds 0 and 1.
    m_openStarts.push_back(qsizetype(m_openNames.size()));
    m_openNames.append(name.data(), size_t(name.size()));
    m_name = localName(name);
    // Makes the next call emit the matching end for an empty-element tag.
    m_closeEmptyElement = empty;
    m_next = m_pos + close + 1;
    return Token::StartElement;
}

// The name in "</name >" runs from after </ up to >, with trailing white space dropped, and must
// match the full name of the innermost open element, prefix included.
XmlScanner::Token XmlScanner::endElement()
{
    const qsizetype close = find(">", 2);
    if (close < 0)
        return malformed();
    const char *tag = m_buffer.data() + m_pos;
    qsizetype nameEnd = close;
    while (nameEnd > 2 && isSpace(tag[nameEnd - 1]))
        --nameEnd;
    const QByteArrayView name(tag + 2, nameEnd - 2);
    if (m_openStarts.empty() || !SameBytes(name, QByteArrayView(m_openNames).sliced(m_openStarts.back())))
        return malformed(); // not the element open last
    // Popping cuts m_openNames back to where the closed name began.
    m_openNames.resize(size_t(m_openStarts.back()));
    m_openStarts.pop_back();
    m_name = localName(name);
    m_next = m_pos + close + 1;
    return Token::EndElement;
}

// Looks up by local name, so "r:id" is found as "id", and the first match wins. An attribute that
// is present never comes back null: an empty value gives "", so a null view means absent.
QByteArrayView XmlScanner::attribute(QByteArrayView name) const
{
    for (const Attribute &attribute : m_attributes)
        if (SameBytes(attribute.localName, name))
            return attribute.value.isNull() ? QByteArrayView("") : attribute.value;
    return {};
}

} // namespace vanteo
