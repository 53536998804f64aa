/*
 * Reads leading numbers out of text that may use full-width forms, formats numbers, amounts and
 * dates in the C style, and checks fee texts strictly. TextToInt and TextToNumber share
 * NarrowReader, which maps each unit through narrow as it peeks, so the text is never copied
 * whole. TextToNumber gathers an ASCII copy of the number and lets std::from_chars round it, with
 * isHuge choosing infinity or zero when it overflows. The formatters go through QString::asprintf.
 */
#include "data/Conversions.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <algorithm>

namespace vanteo {

namespace {

// Full-width ASCII counts as ASCII: operators type amounts with the Chinese input method on.
char16_t narrow(char16_t c)
{
    // Example: full-width '５' U+FF15 minus 0xFEE0 is 0x35, ASCII '5'. U+3000, the ideographic
    // space, becomes a plain space.
    if (c >= 0xFF01 && c <= 0xFF5E)
        return c - 0xFEE0;
    if (c == 0x3000)
        return u' ';
    return c;
}

bool isSpace(char16_t c)
{
    // The C locale's white space; a full-width space counts too, once narrowed.
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads text after full-width forms became ASCII, one unit at a time.
struct NarrowReader
{
    QStringView text;
    qsizetype pos = 0;

    char16_t peek(qsizetype ahead = 0) const
    {
        // Past the end this gives '\0', which matches no test, so the loops stop at the end
        // without their own bounds checks.
        return pos + ahead < text.size() ? narrow(text[pos + ahead].unicode()) : u'\0';
    }
    void skipSpace()
    {
        while (pos < text.size() && isSpace(peek()))
            ++pos;
    }
};

// For a number out of double's range: whether it is too large (rather than too small), from
// the decimal exponent of its first significant digit.
bool isHuge(const std::string &number)
{
    const size_t e = number.find('e');
    const std::string_view mantissa(number.data(), e == std::string::npos ? number.size() : e);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");
    // All zeros means not huge, so the result becomes 0.
    if (first == std::string_view::npos)
        return false;
    // Decimal exponent of the first significant digit: "123.4" has point 3 and first 0, giving 2;
    // "0.005" has point 1 and first 4, giving -3.
    qint64 magnitude = first < point ? qint64(point - first) - 1 : -qint64(first - point);
    if (e != std::string::npos) {
        size_t i = e + 1;
        const bool negative = number[i] == '-';
        if (number[i] == '+' || number[i] == '-')
            ++i;
        qint64 exponent = 0;
        for (; i < number.size(); ++i)
            exponent = std::min<qint64>(exponent * 10 + (number[i] - '0'), 1'000'000'000);
        magnitude += negative ? -exponent : exponent;
    }
    // Example: "1e400" gives 0 + 400 > 0, so huge; "1e-400" gives -400, so tiny.
    return magnitude > 0;
}

} // namespace

int TruncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    // Clamped while still a double, because converting an out-of-range double to int is undefined;
    // infinities clamp to the limits as well.
    return int(std::clamp(std::trunc(value), double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

int TextToInt(QStringView text)
{
    NarrowReader in{text};
    in.skipSpace();
    bool negative = false;
    if (in.peek() == u'+' || in.peek() == u'-') {
        negative = in.peek() == u'-';
        ++in.pos;
    }
    // Accumulate towards the sign's side so that INT_MIN itself is reachable.
    constexpr qint64 Max = std::numeric_limits<int>::max();
    constexpr qint64 Min = std::numeric_limits<int>::min();
    qint64 value = 0;
    for (char16_t c = in.peek(); isDigit(c); c = in.peek()) {
        const int digit = c - u'0';
        // The value is built as negative for a minus sign, so "-2147483648" reaches INT_MIN
        // exactly. Later digits are still consumed but stay clamped, so "99999999999" gives
        // INT_MAX.
        value = negative ? std::max(value * 10 - digit, Min) : std::min(value * 10 + digit, Max);
        ++in.pos;
    }
    return int(value);
}

double TextToNumber(QStringView text)
{
    NarrowReader in{text};
    in.skipSpace();

    // Copy the longest leading number in ASCII; from_chars then does the exact rounding.
    std::string number;
    bool negative = false;
    // The sign is kept apart because std::from_chars accepts no leading '+'; it is applied at the
    // end.
    if (in.peek() == u'+' || in.peek() == u'-') {
        negative = in.peek() == u'-';
        ++in.pos;
    }
    bool haveDigits = false;
    while (isDigit(in.peek())) {
        number += char(in.peek());
        ++in.pos;
        haveDigits = true;
    }
    // A point with no digit on either side ("." or "-.") is not taken, leaving haveDigits false
    // and the result 0.
    if (in.peek() == u'.') {
        std::string fraction;
        qsizetype ahead = 1;
        while (isDigit(in.peek(ahead)))
            fraction += char(in.peek(ahead++));
        // "12." reads as 12 and ".5" as 0.5, the way C's strtod reads them.
        if (haveDigits || !fraction.empty()) {
            number += '.';
            number += fraction;
            in.pos += ahead;
            haveDigits = true;
        }
    }
    if (!haveDigits)
        return 0.0;
    // The exponent is appended only when digits follow: "3e" and "3e+" read as 3.
    if (in.peek() == u'e' || in.peek() == u'E') {
        std::string exponent = "e";
        qsizetype ahead = 1;
        if (in.peek(ahead) == u'+' || in.peek(ahead) == u'-')
            exponent += char(in.peek(ahead++));
        if (isDigit(in.peek(ahead))) {
            while (isDigit(in.peek(ahead)))
                exponent += char(in.peek(ahead++));
            number += exponent;
        }
    }

    double value = 0.0;
    // By now number holds only digits, an optional point and a complete exponent, so from_chars
    // reads all of it.
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value,
                                              std::chars_format::general);
    Q_UNUSED(end);
    // On result_out_of_range from_chars leaves value untouched, so the direction of the overflow
    // is decided here.
    if (error == std::errc::result_out_of_range)
        value = isHuge(number) ? std::numeric_limits<double>::infinity() : 0.0;
    return negative ? -value : value;
}

QString NumberToText(int value)
{
    return QString::number(value);
}

// QString::asprintf formats numbers the C way whatever the system locale says (always a
// decimal point), which the stored texts rely on.
QString NumberToText(float value)
{
    // Example: 1234567.f gives "1.23457e+06".
    return QString::asprintf("%.6g", double(value));
}

QString NumberToText(double value)
{
    return QString::asprintf("%.13g", value);
}

QString FormatAmount(float value)
{
    const double amount = value;
    // Strictly above 10000: 10000 itself gives "10000元", while 12500 gives "1.25万元" (divided as a
    // double).
    if (amount - 10000.0 > 0.0000001)
        return NumberToText(amount / 10000.0).append(u"万元");
    return NumberToText(value).append(u"元");
}

QString DateText(const QDate &date)
{
    if (!date.isValid())
        return QString();
    // The year is not zero-padded; month and day always take two digits.
    return QString::asprintf("%d-%02d-%02d", date.year(), date.month(), date.day());
}

bool IsFeeAmount(QStringView text)
{
    // Full-width digits are accepted, but not a full-width point or minus.
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == QChar(0x3000); };
    const auto digit = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= QChar(0xFF10) && c <= QChar(0xFF19)); };
    qsizetype begin = 0, end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    qsizetype at = begin;
    if (at < end && text[at] == u'-')
        ++at;
    const qsizetype integerStart = at;
    while (at < end && digit(text[at]))
        ++at;
    // At least one digit must precede the point, so ".5" and "-" fail.
    if (at == integerStart)
        return false;
    if (at == end)
        return true;
    if (text[at] != u'.')
        return false;
    const qsizetype fraction = end - at - 1;
    // Example: "12.5" and "12.50" pass, "12." (0 digits) and "12.345" (3 digits) fail.
    return (fraction == 1 || fraction == 2) && std::all_of(text.begin() + at + 1, text.begin() + end, digit);
}

} // namespace vanteo
