/*
 * Parses a trainee date cell by hand into an empty, valid or invalid TraineeDate. ReadTraineeDate
 * reads the year, the separator, the month and the day with readNumber, which moves one shared
 * position forward. It hands any rest after a single space to readTime, which only accepts or
 * rejects it. QDate then decides whether the day exists.
 */
#include "insight/TraineeDates.h"

namespace vanteo {

namespace {

// Reads between minDigits and maxDigits ASCII digits at pos, moving pos past them; -1 when there
// are fewer than minDigits.
int readNumber(QStringView text, qsizetype &pos, int minDigits, int maxDigits)
{
    int value = 0;
    int digits = 0;
    // Stops at maxDigits even when more digits follow, so the caller's next check meets the extra
    // digit: "20241-1-1" reads year 2024, then fails because '1' is no separator.
    while (digits < maxDigits && pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
        value = value * 10 + (text[pos].unicode() - u'0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits ? value : -1;
}

bool readTime(QStringView text, qsizetype pos)
{
    // The hour takes one or two digits and the minutes and seconds exactly two: "9:05" passes,
    // "9:5" fails.
    const int hour = readNumber(text, pos, 1, 2);
    if (hour < 0 || hour > 23 || pos >= text.size() || text[pos] != u':')
        return false;
    ++pos;
    const int minute = readNumber(text, pos, 2, 2);
    if (minute < 0 || minute > 59)
        return false;
    if (pos == text.size())
        return true;
    if (text[pos] != u':')
        return false;
    ++pos;
    const int second = readNumber(text, pos, 2, 2);
    return second >= 0 && second <= 59 && pos == text.size();
}

} // namespace

TraineeDate ReadTraineeDate(QStringView text)
{
    if (text.isEmpty())
        return {};
    const TraineeDate invalid{TraineeDate::State::Invalid, {}};
    qsizetype pos = 0;
    const int year = readNumber(text, pos, 4, 4);
    if (year < 0 || pos >= text.size() || (text[pos] != u'-' && text[pos] != u'/'))
        return invalid;
    // The first separator is kept so the second must match it: "2024-3/5" is invalid.
    const QChar separator = text[pos++];
    const int month = readNumber(text, pos, 1, 2);
    if (month < 0 || pos >= text.size() || text[pos] != separator)
        return invalid;
    ++pos;
    const int day = readNumber(text, pos, 1, 2);
    if (day < 0)
        return invalid;
    // Anything after the day must be one space and a complete time running to the end of the text.
    // The time's value is then dropped.
    if (pos < text.size() && (text[pos] != u' ' || !readTime(text, pos + 1)))
        return invalid;
    // QDate rejects days that do not exist, such as 2023-2-29 or month 13, so those end as invalid
    // rather than empty.
    const QDate date(year, month, day);
    if (!date.isValid())
        return invalid;
    return {TraineeDate::State::Valid, date};
}

} // namespace vanteo
