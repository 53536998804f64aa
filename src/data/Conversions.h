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
// Whether a fee text (交费金额, 学杂费) is an amount: an optional "-", digits (ASCII or
// full-width), optionally "." and one or two digits, with blanks (space, tab, U+3000) allowed at
// the ends. Empty text is no amount; callers that allow an empty fee test that first. "3,800",
// "约4200", "+4500" and "4500元" are no amounts: each would count as another figure than meant.
bool IsFeeAmount(QStringView text);

} // namespace vanteo
