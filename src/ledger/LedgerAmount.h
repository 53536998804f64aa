#pragma once

#include <QStringView>

#include <optional>

namespace vanteo {

// The largest amount one ledger entry may hold either way, in yuan (一万亿元): far beyond any
// real entry, and small enough that no sum of the entries a file can hold leaves single
// precision, so no ledger total can ever become infinite or NaN.
constexpr double MaxEntryAmount = 1e12;

// The amount typed into an amount field, or nothing when it is not one: the text, blanks at both
// ends aside, must be wholly one decimal number (sign, digits, point, exponent; full-width forms
// count, as TextToNumber reads them), greater than 0.0000001 and at most MaxEntryAmount. "1,200"
// or "50元" are refused rather than read as their leading number.
std::optional<float> TypedEntryAmount(QStringView text);

// Whether an amount read from an entry file is one the ledger adds up.
bool EntryAmountFits(float amount);

} // namespace vanteo
