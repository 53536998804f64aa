#pragma once

// Conversions between the texts the register stores and shows and the numbers behind them.

#include <QDate>
#include <QString>
#include <QStringView>

namespace vanteo {

// Leading integer of a text: full-width ASCII counts as ASCII, leading white space is skipped,
// one optional sign, digits up to the first non-digit; no digits gives 0. Saturates at the
// 32-bit limits instead of overflowing.
int TextToInt(QStringView text);
// Leading decimal number (sign, digits, point, exponent) of a text, full-width ASCII counting
// as ASCII; a text that does not start with a number gives 0.
double TextToNumber(QStringView text);
// A number truncated toward zero as a 32-bit integer, saturating at the limits; NaN gives 0.
int TruncatedInt(double value);
// Decimal digits, "-" when negative.
QString NumberToText(int value);
// "%.6g" of a single-precision number.
QString NumberToText(float value);
// "%.13g" of a double-precision number.
QString NumberToText(double value);
// An amount with its unit: "万元" above 10000 (in ten-thousands), else "元".
QString FormatAmount(float value);
// yyyy-MM-dd.
QString DateText(const QDate &date);

} // namespace vanteo
