/*
 * Turns spreadsheet number and date-serial cells into the text the register stores, and appends
 * UTF-8 cell bytes to a UTF-16 string. Dates and times both go through splitSerial, which rounds
 * to the second before taking out the whole days.
 */
#include "exchange/CellText.h"

#include <QDate>
#include <QLocale>
#include <QStringDecoder>
#include <QTime>

#include <cmath>

namespace vanteo {

namespace {

constexpr int SecondsPerDay = 24 * 60 * 60;

// Whole days and the second of the day, rounded to the nearest second.
void splitSerial(double serial, qint64 *days, int *second)
{
    // Rounding the whole serial first lets 23:59:59.6 roll into the next day instead of reading
    // 24:00:00. For example, 45000.75 gives 3888064800 seconds, which splits into day 45000 and
    // second 64800 (18:00:00).
    const auto seconds = qint64(std::llround(serial * SecondsPerDay));
    *days = seconds / SecondsPerDay;
    *second = int(seconds % SecondsPerDay);
}

} // namespace

QString NumberCellText(double value)
{
    // Integers within a double's exact range are written without a point or an exponent.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    // The shortest text that reads back as the same double, for example 4500.5.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

bool NumberCellLostDigits(double value)
{
    return std::isfinite(value) && std::fabs(value) >= 1e15;
}

QString DateCellText(double serial, bool from1904)
{
    // 3000000 days runs past year 9999, so this only cuts off absurd serials cheaply. The year
    // test below makes the exact cut.
    if (!std::isfinite(serial) || serial < 0 || serial > 3000000)
        return {};
    qint64 days = 0;
    int second = 0;
    splitSerial(serial, &days, &second);
    QDate date;
    if (from1904)
        date = QDate(1904, 1, 1).addDays(days);
    else if (days < 60) // before the leap day 1900 did not have
        date = QDate(1899, 12, 31).addDays(days);
    else
        date = QDate(1899, 12, 30).addDays(days);
    // Serial 0 in the 1900 system falls on 1899-12-31 and comes out empty.
    if (!date.isValid() || date.year() < 1900 || date.year() > 9999)
        return {};
    QString text = date.toString(QStringLiteral("yyyy-MM-dd"));
    if (second != 0)
        text += u' ' + QTime(0, 0).addSecs(second).toString(QStringLiteral("HH:mm:ss"));
    return text;
}

QString TimeCellText(double serial)
{
    if (!std::isfinite(serial) || serial < 0)
        return {};
    qint64 days = 0;
    int second = 0;
    splitSerial(serial, &days, &second);
    // The days are dropped: 1.5 gives 12:00:00.
    return QTime(0, 0).addSecs(second).toString(QStringLiteral("HH:mm:ss"));
}

void AppendUtf8(QString &text, QByteArrayView utf8)
{
    const qsizetype start = text.size();
    // Each UTF-8 byte yields at most one UTF-16 unit, so this is always enough room.
    text.resize(start + utf8.size()); // never more UTF-16 units than UTF-8 bytes
    QChar *out = text.data() + start;
    qsizetype ascii = 0;
    // Plain ASCII is copied one unit per byte, without a decoder.
    while (ascii < utf8.size() && static_cast<unsigned char>(utf8[ascii]) < 0x80) {
        out[ascii] = QLatin1Char(utf8[ascii]);
        ++ascii;
    }
    if (ascii == utf8.size())
        return;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QChar *end = decoder.appendToBuffer(out + ascii, utf8.sliced(ascii));
    // Cuts the string back from the byte count to the units the decoder actually wrote.
    text.truncate(end - text.constData());
}

} // namespace vanteo
