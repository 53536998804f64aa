// The XML scanner under the .xlsx reader: the tokens it gives for what spreadsheet programs write
// (entities, character references, CDATA, prefixes, odd white space), the same whatever the
// chunks the bytes come in, and a refusal for every kind of XML that is not well formed.
#include "exchange/CellText.h"
#include "exchange/XmlScanner.h"

#include <QTest>

#include <algorithm>
#include <cstring>

using namespace vanteo;

namespace {

// The tokens as one line: <name a=value> for a start (the attributes asked for), </name>, "text"
// (texts in a row joined), and !failed at a failure.
QString trace(const QByteArray &xml, qint64 chunk, const QList<QByteArray> &attributes = {"r", "t", "id"})
{
    qint64 at = 0;
    // The source hands out at most chunk bytes a call, fewer at the end, and 0 once the whole
    // document is given. For 10 bytes in chunks of 7 it gives 7, then 3, then 0.
    XmlScanner scanner([&](char *buffer, qint64 size) {
        const qint64 n = std::min({size, chunk, qint64(xml.size()) - at});
        std::memcpy(buffer, xml.constData() + at, size_t(n));
        at += n;
        return n;
    });
    QString out;
    QString text;
    for (;;) {
        const XmlScanner::Token token = scanner.next();
        // Texts in a row are gathered and written as one quoted piece as soon as any other token
        // comes, End and Failed included, so text read before a failure still shows.
        if (token != XmlScanner::Token::Text && !text.isEmpty()) {
            out += u'"' + text + u'"';
            text.clear();
        }
        if (token == XmlScanner::Token::End)
            return out;
        if (token == XmlScanner::Token::Failed)
            return out + QStringLiteral("!failed");
        if (token == XmlScanner::Token::Text) {
            // The scanner's text is UTF-8 bytes; AppendUtf8 turns them into the QString being
            // gathered.
            AppendUtf8(text, scanner.text());
        } else if (token == XmlScanner::Token::EndElement) {
            out += QStringLiteral("</%1>").arg(QString::fromUtf8(scanner.name()));
        } else {
            out += u'<' + QString::fromUtf8(scanner.name());
            // Only the attributes asked for are printed, in the order of this list rather than the
            // document's. A null view means the attribute is absent, which an empty value is not.
            for (const QByteArray &name : attributes)
                if (const QByteArrayView value = scanner.attribute(name); !value.isNull())
                    out += QStringLiteral(" %1=%2").arg(QString::fromUtf8(name), QString::fromUtf8(value));
            out += u'>';
        }
    }
}

} // namespace

class TestImportXml : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tokens_data();
    void tokens();
    void malformed_data();
    void malformed();
    void unreadablePart();
};

void TestImportXml::tokens_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("tokens");
    // The declaration, the comment and the processing instruction give no tokens, and white space
    // after the root is dropped, so only the element and its text remain.
    QTest::newRow("declaration, comment, processing instruction")
        << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!-- by hand --><a><?pi x?>1</a>\n")
        << QStringLiteral("<a>\"1\"</a>");
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF<a/>") << QStringLiteral("<a></a>");
    QTest::newRow("entities and character references")
        << QByteArray("<t>&lt;&amp;&gt;&quot;&apos;&#x5F20;&#19977;&#x1F600;</t>")
        << QStringLiteral("<t>\"<&>\"'张三\U0001F600\"</t>");
    QTest::newRow("CDATA keeps its text as written") << QByteArray("<t>a<![CDATA[<b>&amp;]]>c</t>")
                                                   << QStringLiteral("<t>\"a<b>&amp;c\"</t>");
    // Prefixes are dropped from element names, so x:t is traced as t.
    QTest::newRow("prefixed names") << QByteArray("<x:sst xmlns:x=\"urn:m\"><x:si><x:t>甲</x:t></x:si></x:sst>")
                                    << QStringLiteral("<sst><si><t>\"甲\"</t></si></sst>");
    // Attribute names lose their prefix too: r:id is found as id. The name attribute is not in the
    // traced list, so it is left out.
    QTest::newRow("prefixed attribute") << QByteArray("<sheet name=\"S\" r:id=\"rId1\" xmlns:r=\"urn:r\"/>")
                                        << QStringLiteral("<sheet id=rId1></sheet>");
    QTest::newRow("odd white space in tags")
        << QByteArray("<row\n r = '7'\t><c\r\n  r=\"A7\"   t=\"inlineStr\" /></row >")
        << QStringLiteral("<row r=7><c r=A7 t=inlineStr></c></row>");
    // Raw CRLF and a lone CR in text both become LF, but a CR given as &#13; is kept.
    QTest::newRow("line ends in text become LF, a referenced CR stays")
        << QByteArray("<t>a\r\nb\rc&#13;d</t>") << QStringLiteral("<t>\"a\nb\nc\rd\"</t>");
    // Tab, CR and LF written raw in an attribute value each become a space, with CRLF counting as
    // one; a newline given as &#10; stays a newline.
    QTest::newRow("white space in attribute values becomes spaces")
        << QByteArray("<c r=\"a\tb\r\nc&#10;\"/>") << QStringLiteral("<c r=a b c\n></c>");
    QTest::newRow("entities in attribute values") << QByteArray("<c t=\"&lt;&#x4E00;&gt;\"/>")
                                                  << QStringLiteral("<c t=<一>></c>");
    QTest::newRow("> inside a quoted value") << QByteArray("<c r=\"a>b\" t='\"'/>") << QStringLiteral("<c r=a>b t=\"></c>");
    QTest::newRow("white space kept inside the root") << QByteArray("<t xml:space=\"preserve\">  </t>")
                                                     << QStringLiteral("<t>\"  \"</t>");
}

// Every case read whole, in chunks of 7 bytes and byte by byte: tokens never depend on where a
// chunk of the unpacked part ends.
void TestImportXml::tokens()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, tokens);
    // The first chunk, 1 MiB, reads each case whole; then chunks of 7 bytes; then a single byte at
    // a time.
    for (const qint64 chunk : {qint64(1) << 20, qint64(7), qint64(1)})
        QCOMPARE(trace(xml, chunk), tokens);
}

void TestImportXml::malformed_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("empty part") << QByteArray();
    QTest::newRow("cut short") << QByteArray("<a><b>text");
    QTest::newRow("cut inside a tag") << QByteArray("<a><b r=\"1");
    QTest::newRow("end tag of another element") << QByteArray("<a><b></a></b>");
    QTest::newRow("unknown entity") << QByteArray("<a>&nbsp;</a>");
    QTest::newRow("entity without its semicolon") << QByteArray("<a>&amp</a>");
    QTest::newRow("reference to no character") << QByteArray("<a>&#0;</a>");
    QTest::newRow("hexadecimal reference with a capital X") << QByteArray("<a>&#X41;</a>");
    QTest::newRow("reference to a surrogate") << QByteArray("<a>&#xD800;</a>");
    QTest::newRow("control character") << QByteArray("<a>\x01</a>");
    QTest::newRow("bytes that are not UTF-8") << QByteArray("<a>\xD5\xC5</a>");
    QTest::newRow("overlong UTF-8") << QByteArray("<a>\xC0\xBC</a>");
    QTest::newRow("UTF-16 part") << QByteArray("\xFF\xFE<\0a\0/\0>\0", 10);
    QTest::newRow("DOCTYPE") << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>");
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
    QTest::newRow("text outside the root") << QByteArray("<a/>text");
    QTest::newRow("attribute named twice") << QByteArray("<a r=\"1\" r=\"2\"/>");
    QTest::newRow("attribute without quotes") << QByteArray("<a r=1/>");
    QTest::newRow("attributes without space between") << QByteArray("<a r=\"1\"t=\"2\"/>");
    QTest::newRow("< in an attribute value") << QByteArray("<a r=\"<\"/>");
    QTest::newRow("name starting with a digit") << QByteArray("<1a/>");
    QTest::newRow("CDATA never closed") << QByteArray("<a><![CDATA[x</a>");
}

void TestImportXml::malformed()
{
    QFETCH(QByteArray, xml);
    // Only the ending is checked, since how far the trace gets before failing may differ. "cut
    // short", for example, traces as <a><b>"text"!failed.
    for (const qint64 chunk : {qint64(1) << 20, qint64(1)})
        QVERIFY2(trace(xml, chunk).endsWith(QStringLiteral("!failed")), qPrintable(trace(xml, chunk)));
}

// A part that cannot be unpacked fails as such, not as XML that is not well formed.
void TestImportXml::unreadablePart()
{
    // The source gives "<a><b>" on its first call and -1 on every later one; calls++ > 0 is true
    // from the second call on.
    int calls = 0;
    XmlScanner scanner([&](char *buffer, qint64) {
        if (calls++ > 0)
            return qint64(-1);
        std::memcpy(buffer, "<a><b>", 6);
        return qint64(6);
    });
    QCOMPARE(scanner.next(), XmlScanner::Token::StartElement);
    QCOMPARE(scanner.next(), XmlScanner::Token::StartElement);
    // The scanner gives the two start tags it had already read before it reports the source
    // failing.
    QCOMPARE(scanner.next(), XmlScanner::Token::Failed);
    QCOMPARE(scanner.failure(), XmlScanner::Failure::SourceFailed);
    // Once failed, the scanner keeps answering Failed on later calls.
    QCOMPARE(scanner.next(), XmlScanner::Token::Failed);
}

QTEST_GUILESS_MAIN(TestImportXml)
#include "test_import_xml.moc"
