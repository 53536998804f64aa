// Text <-> number conversions and the GBK helpers behind widths and sorting.

#include "data/Conversions.h"
#include "data/Gbk.h"

#include <QStringEncoder>
#include <QTest>

#include <cmath>
#include <limits>

using namespace vanteo;
using namespace Qt::StringLiterals;

namespace {

// Full-width form of ASCII text ("12.5" -> "１２．５").
QString fullWidth(const QString &ascii)
{
    // Each character is shifted by 0xFEE0 into the full-width forms block, except the space, which
    // becomes the ideographic space U+3000. For example, '1' (0x31) becomes 0x31 + 0xFEE0 = U+FF11
    // and '-' becomes U+FF0D. Only printable ASCII lands on full-width forms this way: control
    // codes would shift to U+FEE0..U+FEFF.
    QString out;
    for (QChar c : ascii)
        out += c == u' ' ? QChar(0x3000) : QChar(char16_t(c.unicode() + 0xFEE0));
    return out;
}

// Builds a string from raw UTF-16 code units one at a time. This lets rows name characters by
// code, including a lone surrogate that a string literal could not hold.
QString fromCodes(std::initializer_list<char16_t> codes)
{
    QString out;
    for (char16_t c : codes)
        out += QChar(c);
    return out;
}

} // namespace

// Each slot pair named X_data and X is a Qt data-driven test. QTest runs X once for each row that
// X_data adds, and QFETCH reads that row's columns by name and type.
class TestConversions : public QObject
{
    Q_OBJECT

private slots:
    void textToInt_data();
    void textToInt();
    void textToNumber_data();
    void textToNumber();
    void textToNumberOutOfRange();
    void truncatedInt_data();
    void truncatedInt();
    void numberToText();
    void formatAmount_data();
    void formatAmount();
    void dateText_data();
    void dateText();
    void feeAmount_data();
    void feeAmount();

    void gbkEncode_data();
    void gbkEncode();
    void gbkEncodeAgreesWithCodec();
    void gbkDecode_data();
    void gbkDecode();
    void gbkCut_data();
    void gbkCut();
    void upperKeyEqual_data();
    void upperKeyEqual();
    void upperKeyOrder_data();
    void upperKeyOrder();
    void compareAgreesWithKeys();
    void upperKeyLetterBlocks();
};

// TextToInt reads as follows: it skips leading whitespace (tab, newline, ASCII or ideographic
// space), takes one optional ASCII or full-width sign, then ASCII or full-width digits, and stops
// at the first other character. For example, "1,500" gives 1 because the comma ends the digits,
// and "1500.8" gives 1500 because the point ends them, so nothing is rounded.
void TestConversions::textToInt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("fraction cut, not rounded") << "1500.8" << 1500;
    QTest::newRow("full-width digits") << fullWidth("1500") << 1500;
    QTest::newRow("stops at comma") << "1,500" << 1;
    QTest::newRow("leading Chinese") << u"约1500"_s << 0;
    QTest::newRow("leading space, minus") << " -200" << -200;
    QTest::newRow("ideographic space, full-width minus") << fullWidth(" -200") << -200;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("plus") << "+42元" << 42;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("tab and newline skipped") << "\t\n7" << 7;
    // Whitespace is skipped only before the sign. Once a sign is read, the next character must be
    // a digit, or the result is 0.
    QTest::newRow("space after sign stops") << "- 5" << 0;
    QTest::newRow("max") << "2147483647" << std::numeric_limits<int>::max();
    QTest::newRow("min") << "-2147483648" << std::numeric_limits<int>::min();
    // Overflow clamps to a limit instead of wrapping. Twenty nines is far above INT_MAX, and
    // -2147483649 is one below INT_MIN, so each yields the nearest limit.
    QTest::newRow("saturates high") << "99999999999999999999" << std::numeric_limits<int>::max();
    QTest::newRow("saturates low") << "-2147483649" << std::numeric_limits<int>::min();
}

void TestConversions::textToInt()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(TextToInt(text), expected);
}

// TextToNumber uses the same leading skip and sign as TextToInt, then reads an optional fraction
// and an exponent. The exponent is consumed only when digits follow it, so "7e" and "7e+x" stop
// before the 'e' and give 7. Words such as "inf" are not read, so they give 0.
void TestConversions::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("unit after") << u"12.5元"_s << 12.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    QTest::newRow("negative") << "-50" << -50.0;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("full-width") << fullWidth("12.5") << 12.5;
    QTest::newRow("full-width exponent") << fullWidth(" +2E-2") << 0.02;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("e without digits ignored") << "7e" << 7.0;
    QTest::newRow("e sign without digits ignored") << "7e+x" << 7.0;
    QTest::newRow("point without fraction") << "12." << 12.0;
    QTest::newRow("fraction without integer part") << ".5" << 0.5;
    QTest::newRow("point alone") << "." << 0.0;
    // A second point ends the number, so only "1.2" is read.
    QTest::newRow("second point stops") << "1.2.3" << 1.2;
    QTest::newRow("no inf or nan words") << "inf" << 0.0;
    QTest::newRow("exact rounding") << "0.1" << 0.1;
    // 1e-999 is below the smallest representable double, so the value underflows to 0 instead of
    // failing.
    QTest::newRow("underflow") << "1e-999" << 0.0;
}

void TestConversions::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(TextToNumber(text), expected);
}

// Infinite results are checked with std::isinf plus a sign test instead of QCOMPARE against a
// value, and both signs of overflow are tried.
void TestConversions::textToNumberOutOfRange()
{
    QVERIFY(std::isinf(TextToNumber(u"1e999")) && TextToNumber(u"1e999") > 0);
    QVERIFY(std::isinf(TextToNumber(u"-1e999")) && TextToNumber(u"-1e999") < 0);
    // A long mantissa with a small negative exponent is still huge.
    QVERIFY(std::isinf(TextToNumber(QString(400, u'9') + u"e-5"_s)));
    // This is the mirror of the case above: 400 zeros after the point put the single 1 at 1e-401,
    // below the smallest subnormal double, so the result is 0.
    QCOMPARE(TextToNumber(u"0."_s + QString(400, u'0') + u"1"_s), 0.0);
}

// TruncatedInt rounds toward zero and clamps to the int range. Infinity clamps to the maximum, and
// NaN, which has no order, maps to 0.
void TestConversions::truncatedInt_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("fraction") << 33.9 << 33;
    QTest::newRow("negative toward zero") << -5.5 << -5;
    QTest::newRow("above the limit") << 1e20 << std::numeric_limits<int>::max();
    QTest::newRow("below the limit") << -1e20 << std::numeric_limits<int>::min();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
}

void TestConversions::truncatedInt()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(TruncatedInt(value), expected);
}

// As the rows show, ints print in full. Floats print in %g style with at most 6 significant
// digits, so 123456.7f gives "123457" and 1000000 switches to "1e+06". Doubles use 13 significant
// digits.
void TestConversions::numberToText()
{
    QCOMPARE(NumberToText(0), u"0"_s);
    QCOMPARE(NumberToText(-1234567), u"-1234567"_s);
    QCOMPARE(NumberToText(std::numeric_limits<int>::min()), u"-2147483648"_s);

    QCOMPARE(NumberToText(12.5f), u"12.5"_s);
    QCOMPARE(NumberToText(100.0f), u"100"_s);
    QCOMPARE(NumberToText(1000000.0f), u"1e+06"_s);
    QCOMPARE(NumberToText(123456.7f), u"123457"_s);
    QCOMPARE(NumberToText(0.1f), u"0.1"_s); // 6 digits hide the single-precision error
    QCOMPARE(NumberToText(-0.00001f), u"-1e-05"_s);

    QCOMPARE(NumberToText(0.1), u"0.1"_s);
    // Widening 0.1f to double keeps its single-precision error, which 13 significant digits expose
    // as 0.1000000014901. Printing the float itself with 6 digits hides it.
    QCOMPARE(NumberToText(double(0.1f)), u"0.1000000014901"_s);
    QCOMPARE(NumberToText(1234567890123.0), u"1234567890123"_s);
    QCOMPARE(NumberToText(12345678901234.0), u"1.234567890123e+13"_s);
}

// Amounts above 10000 are divided by 10000 and get the 万元 suffix. 10000 itself and everything
// below it, every negative amount included, keeps the 元 suffix. The division works on the widened
// float and prints with 13 significant digits.
void TestConversions::formatAmount_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0f << u"0元"_s;
    QTest::newRow("5000") << 5000.0f << u"5000元"_s;
    QTest::newRow("exactly 10000") << 10000.0f << u"10000元"_s;
    QTest::newRow("10001") << 10001.0f << u"1.0001万元"_s;
    QTest::newRow("25000") << 25000.0f << u"2.5万元"_s;
    QTest::newRow("234567") << 234567.0f << u"23.4567万元"_s;
    QTest::newRow("9999.5") << 9999.5f << u"9999.5元"_s;
    QTest::newRow("negative") << -300.0f << u"-300元"_s;
    QTest::newRow("large negative") << -50000.0f << u"-50000元"_s;
    // 23456.7f is stored as 23456.69921875. Divided by 10000 this gives 2.345669921875, and 13
    // significant digits show all of it.
    QTest::newRow("single-precision error shows") << 23456.7f << u"2.345669921875万元"_s;
    // 10000.001f is stored as 10000.0009765625. That is above the threshold, so it is divided by
    // 10000, giving 1.00000009765625, which rounds to 1.000000097656 at 13 digits.
    QTest::newRow("just above 10000") << 10000.001f << u"1.000000097656万元"_s;
}

void TestConversions::formatAmount()
{
    QFETCH(float, value);
    QFETCH(QString, expected);
    QCOMPARE(FormatAmount(value), expected);
}

// DateText pads the month and day to two digits, giving yyyy-MM-dd, and returns a null QString for
// an invalid date.
void TestConversions::dateText_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << QDate(2012, 3, 5) << u"2012-03-05"_s;
    QTest::newRow("two digits") << QDate(2013, 12, 31) << u"2013-12-31"_s;
    QTest::newRow("invalid") << QDate() << QString();
}

void TestConversions::dateText()
{
    QFETCH(QDate, date);
    QFETCH(QString, expected);
    QCOMPARE(DateText(date), expected);
}

// The rows show IsFeeAmount's rule. It accepts an optional leading minus, ASCII or full-width
// digits, and at most two decimals after a point that must have digits on both sides, with ASCII
// or ideographic whitespace around the number. A plus sign, a unit, an inner space, a comma, an
// exponent or Chinese numerals all reject the text.
void TestConversions::feeAmount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("amount");
    // The UTF-8 literal serves both as the row name, which newRow takes as char*, and, through
    // fromUtf8, as the text under test.
    for (const char *text : {"4500", "0", "-200", "4500.5", "4500.50", " 4500\t", "\u30004500\u3000", "４５００", "４５００.５０", "4500.5０"})
        QTest::newRow(text) << QString::fromUtf8(text) << true;
    for (const char *text : {"", " ", "四千五百", "3,800", "约4200", "+4500", "4500元", "4500.", "4500.505", ".5", "-",
                             "45 00", "1e3"})
        QTest::newRow(text) << QString::fromUtf8(text) << false;
}

void TestConversions::feeAmount()
{
    QFETCH(QString, text);
    QFETCH(bool, amount);
    QCOMPARE(IsFeeAmount(text), amount);
}

// Any character GBK lacks becomes a single '?' byte. This covers a whole surrogate pair, a lone
// surrogate and a zero-width space alike.
void TestConversions::gbkEncode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << "Ab 1" << QByteArray("Ab 1");
    QTest::newRow("chinese") << u"张三"_s << QByteArray("\xD5\xC5\xC8\xFD");
    QTest::newRow("mixed") << u"A张"_s << QByteArray("A\xD5\xC5");
    QTest::newRow("ideographic space") << fromCodes({0x3000}) << QByteArray("\xA1\xA1");
    QTest::newRow("full-width digit") << fullWidth("1") << QByteArray("\xA3\xB1");
    QTest::newRow("euro single byte") << fromCodes({0x20AC}) << QByteArray("\x80");
    QTest::newRow("not in GBK") << fromCodes({u'a', 0x0E01, u'b'}) << QByteArray("a?b");
    QTest::newRow("surrogate pair is one ?") << u"x😀y"_s << QByteArray("x?y");
    QTest::newRow("lone surrogate") << fromCodes({0xD800, u'z'}) << QByteArray("?z");
    QTest::newRow("zero-width space") << fromCodes({u'a', 0x200B, u'b'}) << QByteArray("a?b");
}

// Every row checks four functions against the same expected bytes. GbkLength must equal their
// size, and GbkCanEncode must be false exactly when a '?' appears. Decoding must round-trip
// whenever nothing was replaced.
void TestConversions::gbkEncode()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(GbkEncode(text), bytes);
    QCOMPARE(GbkLength(text), bytes.size());
    // No row holds a "?" of its own: every "?" marks a character GBK lacks.
    QCOMPARE(GbkCanEncode(text), !bytes.contains('?'));
    // A '?' typed in the text is itself encodable, so GbkCanEncode cannot work by looking for '?'
    // in the output.
    QVERIFY(GbkCanEncode(u"what?"));
    if (!bytes.contains('?'))
        QCOMPARE(GbkDecode(bytes), text);
}

// The fast path must give what the codec itself gives, for every character it maps to bytes.
void TestConversions::gbkEncodeAgreesWithCodec()
{
    // Collects every code point from U+0001 to U+FFFF except the surrogate range U+D800..U+DFFF,
    // whose code units are not characters on their own.
    QString all;
    for (char32_t c = 1; c < 0x10000; ++c) {
        if (c < 0xD800 || c > 0xDFFF)
            all += QChar(char16_t(c));
    }
    // The codec writes nothing for some invisible characters, where we write "?".
    QString visible;
    // A fresh encoder for each character keeps codec state from carrying over between characters.
    // Characters that the codec writes as nothing are left out of the comparison.
    for (QChar c : all) {
        QStringEncoder one("GBK");
        QVERIFY(one.isValid());
        if (!QByteArray(one.encode(QStringView(&c, 1))).isEmpty())
            visible += c;
    }
    // A lower bound on the kept characters, so a missing or nearly empty codec cannot make the
    // comparison below pass trivially.
    QVERIFY(visible.size() > 60000);
    QStringEncoder codec("GBK");
    QCOMPARE(GbkEncode(visible), QByteArray(codec.encode(visible)));
    // Each left-out character must count one byte in GbkLength, matching the single '?' that
    // GbkEncode writes for it.
    QCOMPARE(GbkLength(all), GbkLength(visible) + (all.size() - visible.size()));
    QCOMPARE(GbkDecode(GbkEncode(u"驾校名称：张三ＡΩЖ€"_s)), u"驾校名称：张三ＡΩЖ€"_s);

    // Texts of ASCII and the ideographs U+4E00..U+9FA5 are counted without the table: the codec
    // must give every one of those ideographs two bytes (GBK's trail bytes are never "?").
    QString ideographs;
    for (char16_t c = 0x4E00; c <= 0x9FA5; ++c)
        ideographs += QChar(c);
    const QByteArray ideographBytes = codec.encode(ideographs);
    QCOMPARE(ideographBytes.size(), 2 * ideographs.size());
    QVERIFY(!ideographBytes.contains('?'));
    // The three ASCII bytes, including a literal '?', add three to the two bytes of each
    // ideograph.
    QCOMPARE(GbkLength(ideographs + u"ok?"_s), ideographBytes.size() + 3);
    QVERIFY(GbkCanEncode(ideographs));
}

void TestConversions::gbkDecode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ascii") << QByteArray("key=1") << u"key=1"_s;
    QTest::newRow("chinese") << QByteArray("\xD5\xC5\xC8\xFD") << u"张三"_s;
    QTest::newRow("lone lead byte at end") << QByteArray("a\xD5") << u"a\uFFFD"_s;
    QTest::newRow("bad trail byte") << QByteArray("\x81\x20z") << u"\uFFFD z"_s;
}

void TestConversions::gbkDecode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(GbkDecode(bytes), text);
}

// GbkCut keeps the longest prefix whose GBK bytes fit in maxBytes without splitting a two-byte
// character. For example, 张三 cut to 3 keeps 张 (2 bytes), because 三 would need bytes 3 and 4. A
// surrogate pair encodes as one '?' byte, so a😀 fits in 2 bytes, and 😀 alone fits in 1.
void TestConversions::gbkCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fits") << u"张三"_s << 4 << u"张三"_s;
    QTest::newRow("would split 三") << u"张三"_s << 3 << u"张"_s;
    QTest::newRow("would split 张") << u"张三"_s << 1 << QString();
    QTest::newRow("ascii then chinese") << u"ab张"_s << 3 << u"ab"_s;
    QTest::newRow("ascii") << "abcdef" << 4 << "abcd";
    QTest::newRow("zero") << "abc" << 0 << QString();
    QTest::newRow("surrogate pair kept whole") << u"a😀b"_s << 2 << u"a😀"_s;
    QTest::newRow("surrogate pair not split") << u"😀"_s << 1 << u"😀"_s;
}

void TestConversions::gbkCut()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);
    QCOMPARE(GbkCut(text, maxBytes), expected);
}

// GbkUpperKey folds lower-case letters to upper case in ASCII and in the full-width Latin, Greek
// and Cyrillic blocks, and leaves other characters, such as 张, unchanged.
void TestConversions::upperKeyEqual_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::newRow("ascii") << "abc" << "ABC";
    QTest::newRow("full-width latin") << u"ａｂｚ"_s << u"ＡＢＺ"_s;
    QTest::newRow("greek") << u"αβω"_s << u"ΑΒΩ"_s;
    QTest::newRow("cyrillic") << u"жёя"_s << u"ЖЁЯ"_s;
    QTest::newRow("mixed with chinese") << u"张a三"_s << u"张A三"_s;
}

// Both key equality and a GbkCompareUpper result of 0, in both argument orders, must hold.
void TestConversions::upperKeyEqual()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QCOMPARE(GbkUpperKey(a), GbkUpperKey(b));
    QCOMPARE(GbkCompareUpper(a, b), 0);
    QCOMPARE(GbkCompareUpper(b, a), 0);
}

// Keys compare as byte strings, so the order is byte order after folding. "100" sorts before "20"
// because '1' < '2'. '_' (0x5F) follows 'Z' (0x5A), and also 'z', which folds to 'Z'. ASCII bytes
// sit below GBK lead bytes, so ASCII comes before Chinese, and an unmapped character's '?' (0x3F)
// comes before 'A' (0x41).
void TestConversions::upperKeyOrder_data()
{
    QTest::addColumn<QString>("less");
    QTest::addColumn<QString>("greater");
    QTest::newRow("numbers as text") << "100" << "20";
    QTest::newRow("empty first") << "" << "0";
    QTest::newRow("prefix first") << "ab" << "abc";
    QTest::newRow("underscore after upper") << "Z" << "_x";
    QTest::newRow("underscore after lower") << "z" << "_x";
    QTest::newRow("case ignored, then next letter") << "abc" << "ABD";
    QTest::newRow("ascii before chinese") << "zzz" << u"张"_s;
    // 啊 (U+554A) is GBK B0 A1, 一 (U+4E00) is D2 BB: the other way round in Unicode.
    QTest::newRow("by GBK code, not Unicode") << u"啊"_s << u"一"_s;
    QTest::newRow("unmapped sorts as ?") << u"😀"_s << "A";
    // The ASCII prefixes fold to equal bytes, so the Chinese characters decide the order: 三's lead
    // byte C8 is below 张's D5.
    QTest::newRow("same ascii start, then GBK") << u"ab三"_s << u"AB张"_s;
    QTest::newRow("ascii letter before chinese") << u"abZ"_s << u"ab张"_s;
    QTest::newRow("same chinese start, then case-blind") << u"张a1"_s << u"张A2"_s;
}

void TestConversions::upperKeyOrder()
{
    QFETCH(QString, less);
    QFETCH(QString, greater);
    QVERIFY(GbkUpperKey(less) < GbkUpperKey(greater));
    QVERIFY(GbkCompareUpper(less, greater) < 0);
    QVERIFY(GbkCompareUpper(greater, less) > 0);
}

// Comparing two texts gives the order of their keys, whatever mix of scripts they hold.
void TestConversions::compareAgreesWithKeys()
{
    // The list mixes empty text, case variants, digits, '_', full-width, Greek, Cyrillic, Chinese,
    // the euro sign, an emoji and a zero-width space, so every pair covers a different path
    // through the comparison.
    const QStringList texts = {u""_s, u"a"_s, u"A"_s, u"ab"_s, u"_x"_s, u"100"_s, u"20"_s,
                               u"张三"_s, u"张"_s, u"ab张"_s, u"AB三"_s, u"ＡＢ"_s, u"ａｂｃ"_s,
                               u"жЖ"_s, u"Ωα"_s, u"€"_s, u"😀"_s, u"x\u200By"_s, u"~"_s};
    for (const QString &a : texts) {
        for (const QString &b : texts) {
            // byKeys maps the key order onto -1, 0 or 1. GbkCompareUpper must return exactly these
            // values, not just the same sign.
            const int byKeys = GbkUpperKey(a) < GbkUpperKey(b) ? -1 : GbkUpperKey(b) < GbkUpperKey(a);
            QVERIFY2(GbkCompareUpper(a, b) == byKeys, qPrintable(a + u" vs "_s + b));
        }
    }
}

// Every lower-case letter of the three double-byte blocks meets its upper-case partner, and
// nothing else in those rows moves.
void TestConversions::upperKeyLetterBlocks()
{
    // Each block gives the first and last lower-case code and the first upper-case code. A
    // letter's partner sits at the same offset, for example U+FF43 (full-width c) and U+FF21 + 2 =
    // U+FF23.
    struct Block { char32_t lowerFirst, lowerLast, upperFirst; };
    const Block blocks[] = {
        {0xFF41, 0xFF5A, 0xFF21}, // full-width a-z
        {0x03B1, 0x03C9, 0x0391}, // Greek (final sigma has no GBK form)
        {0x0430, 0x044F, 0x0410}, // Cyrillic
    };
    int checked = 0;
    for (const Block &block : blocks) {
        for (char32_t c = block.lowerFirst; c <= block.lowerLast; ++c) {
            const QString lower = QChar(char16_t(c));
            const QString upper = QChar(char16_t(block.upperFirst + (c - block.lowerFirst)));
            // Lower-case codes without a GBK form are skipped. The count below fixes how many
            // letters must remain.
            if (GbkEncode(lower) == "?")
                continue;
            // The lower and upper forms must differ in GBK, or the fold check after it would prove
            // nothing.
            QVERIFY2(GbkEncode(lower) != GbkEncode(upper), qPrintable(lower));
            QCOMPARE(GbkUpperKey(lower), GbkEncode(upper));
            QCOMPARE(GbkUpperKey(upper), GbkEncode(upper));
            ++checked;
        }
    }
    // 26 full-width Latin letters, 25 Greek codes minus the final sigma, and all 32 Cyrillic codes
    // from U+0430 to U+044F.
    QCOMPARE(checked, 26 + 24 + 32);
    // ё (U+0451) lies outside the contiguous Cyrillic run checked above, so its fold is checked on
    // its own.
    QCOMPARE(GbkUpperKey(u"ёЁ"_s), GbkEncode(u"ЁЁ"_s));
    // Neighbours that are not letters, and letters without a GBK upper case, stay as they are.
    for (const QString &text : {u"～"_s, u"＠"_s, u"ā"_s, u"ⅰ"_s, u"张"_s})
        QCOMPARE(GbkUpperKey(text), GbkEncode(text));
}

QTEST_GUILESS_MAIN(TestConversions)
#include "test_conversions.moc"
