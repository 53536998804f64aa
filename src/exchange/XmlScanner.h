#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace vanteo {

// A small pull reader for the XML parts of a workbook, working on their UTF-8 bytes as they are
// unpacked: start and end elements with their attributes, and text with entities, character
// references and CDATA sections decoded and line ends made \n. Names are given without their
// namespace prefix. Only the token at hand and one unpacked chunk are held in memory. XML that
// is not well formed (unbalanced or misnested tags, unknown entities, bytes that are not UTF-8,
// characters XML forbids, a DOCTYPE, a document cut short) is an error, never guessed at.
// A tenth of the cost of QXmlStreamReader on a sheet of 100,000 rows, which is why it exists.
// Names are short: compared byte by byte here rather than through a library call.
inline bool SameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

class XmlScanner
{
public:
    // Fills buffer with up to size bytes: how many, 0 at the end of the part, -1 when the part
    // cannot be read.
    using Source = std::function<qint64(char *buffer, qint64 size)>;
    enum class Token { StartElement, EndElement, Text, End, Failed };
    enum class Failure { None, Malformed, TokenTooLarge, SourceFailed };

    explicit XmlScanner(Source source);

    // The next token; End after the root element closed, Failed on any error (and from then on).
    Token next();
    Failure failure() const { return m_failure; }

    // The current element's name without its prefix.
    QByteArrayView name() const { return m_name; }
    bool isNamed(QByteArrayView name) const { return SameBytes(m_name, name); }
    // The current start element's attribute of that name (without prefix), decoded UTF-8;
    // null when the element has none.
    QByteArrayView attribute(QByteArrayView localName) const;
    // The current text as UTF-8 (a text may come in several pieces, as around a CDATA section).
    QByteArrayView text() const { return m_text; }

private:
    struct Attribute
    {
        QByteArrayView name;
        QByteArrayView localName;
        QByteArrayView value;
    };

    bool fail(Failure failure);
    Token malformed();
    // Makes at least count bytes past m_pos available; false at the end of the part.
    bool available(qsizetype count) { return m_end - m_pos >= count || readMore(count); }
    bool readMore(qsizetype count);
    bool fill();
    // The offset from m_pos of needle, searched from offset from; -1 at the end of the part.
    qsizetype find(QByteArrayView needle, qsizetype from);
    Token markup();
    Token startElement();
    Token endElement();
    Token characters();
    Token cdata();

    Source m_source;
    std::string m_buffer;
    qsizetype m_pos = 0;  // the current token's first byte
    qsizetype m_end = 0;  // past the last byte read
    qsizetype m_next = 0; // where the token after the current one starts
    bool m_sourceDone = false;
    Failure m_failure = Failure::None;

    QByteArrayView m_name;
    QByteArrayView m_text;
    std::vector<Attribute> m_attributes;
    bool m_closeEmptyElement = false;
    // The qualified names of the open elements, one after another, and where each starts.
    std::string m_openNames;
    std::vector<qsizetype> m_openStarts;
    bool m_rootSeen = false;
    bool m_started = false; // a byte order mark may stand only before everything else
};

} // namespace vanteo
