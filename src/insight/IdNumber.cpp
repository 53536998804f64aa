/*
 * Classifies resident identity numbers and reads their parts (check character, birth date, sex
 * digit, comparison key) straight from fixed character positions. Every reader except
 * IdNumberFormOf indexes those positions without checking length or digits, so callers confirm the
 * form with IdNumberFormOf first.
 */
#include "insight/IdNumber.h"

#include <QString>

namespace vanteo {

namespace {

bool asciiDigits(QStringView text)
{
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

int digitAt(QStringView text, qsizetype index)
{
    return text[index].unicode() - u'0';
}

} // namespace

IdNumberForm IdNumberFormOf(QStringView number)
{
    // The length test comes first, so first(17) is only taken on an 18-character number; a last
    // character other than a digit, X or x falls through to Invalid, because 18 characters can
    // never pass the 15-digit test.
    if (number.size() == 18 && asciiDigits(number.first(17))) {
        const QChar last = number[17];
        if ((last >= u'0' && last <= u'9') || last == u'X' || last == u'x')
            return IdNumberForm::Eighteen;
    }
    if (number.size() == 15 && asciiDigits(number))
        return IdNumberForm::Fifteen;
    return IdNumberForm::Invalid;
}

QChar IdCheckCharacter(QStringView number)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static const char16_t characters[11] = {u'1', u'0', u'X', u'9', u'8', u'7', u'6', u'5', u'4', u'3', u'2'};
    int sum = 0;
    for (int i = 0; i < 17; ++i)
        sum += digitAt(number, i) * weights[i];
    return QChar(characters[sum % 11]);
}

QChar IdLastCharacter(QStringView number)
{
    const QChar last = number.back();
    return last == u'x' ? QChar(u'X') : last;
}

QString IdBirthDigits(QStringView number)
{
    if (number.size() == 18)
        return number.mid(6, 8).toString();
    // A 15-character number carries a two-digit year, which is always read as 19xx, so both forms
    // give eight digits.
    return QStringLiteral("19") + number.mid(6, 6).toString();
}

QDate IdBirthDate(QStringView number)
{
    // Read straight from the digits: the checks run this for every trainee.
    const auto value = [number](qsizetype from, qsizetype length) {
        int result = 0;
        for (qsizetype i = from; i < from + length; ++i)
            result = result * 10 + digitAt(number, i);
        return result;
    };
    if (number.size() == 18)
        return QDate(value(6, 4), value(10, 2), value(12, 2));
    return QDate(1900 + value(6, 2), value(8, 2), value(10, 2));
}

bool IdSaysMale(QStringView number)
{
    const int digit = digitAt(number, number.size() == 18 ? 16 : 14);
    return digit % 2 == 1;
}

QString IdComparisonKey(QStringView number)
{
    QString key = number.toString();
    key.replace(u'x', u'X');
    return key;
}

QString IdComparisonExpression()
{
    // This must keep the same rule as IdComparisonKey: only lowercase x becomes X.
    return QStringLiteral("replace(\"身份证号\", 'x', 'X')");
}

} // namespace vanteo
