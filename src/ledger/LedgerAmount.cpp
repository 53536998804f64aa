/*
 * Reads typed amounts and checks stored ones against the same bound, MaxEntryAmount, so a typed
 * amount is always one an entry file may hold.
 */
#include "ledger/LedgerAmount.h"

#include "data/Conversions.h"

#include <QRegularExpression>

#include <cmath>

namespace vanteo {

namespace {

constexpr double SmallestAmount = 0.0000001;

} // namespace

std::optional<float> TypedEntryAmount(QStringView text)
{
    // The forms TextToNumber reads, half- or full-width, and nothing after them.
    static const QRegularExpression wholeNumber(QStringLiteral(
        "^[+＋\\-－]?([0-9０-９]+([.．][0-9０-９]*)?|[.．][0-9０-９]+)([eEｅＥ][+＋\\-－]?[0-9０-９]+)?$"));
    const QString trimmed = text.trimmed().toString();
    if (!wholeNumber.match(trimmed).hasMatch())
        return std::nullopt;
    const double value = TextToNumber(trimmed);
    // Written as a negated range test so that a NaN, which fails every comparison, is refused as
    // well; "0" and "-5" fail the lower bound.
    if (!(value > SmallestAmount && value <= MaxEntryAmount))
        return std::nullopt;
    return float(value);
}

bool EntryAmountFits(float amount)
{
    // Both signs are bounded through fabs, and infinite or NaN amounts are refused before the
    // comparison.
    return std::isfinite(amount) && std::fabs(double(amount)) <= MaxEntryAmount;
}

} // namespace vanteo
