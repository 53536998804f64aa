#include "ledger/LedgerTotals.h"

#include "data/Conversions.h"
#include "ui/StatusParts.h"

namespace vanteo {

QString LedgerTotals::feeTotalText() const
{
    return m_status.text(StatusParts::TrainingFeeTotal);
}

QString LedgerTotals::miscFeeTotalText() const
{
    return m_status.text(StatusParts::MiscFeeTotal);
}

void LedgerTotals::setOtherIncome(float total)
{
    m_otherIncome = total;
    m_status.setText(StatusParts::OtherIncome, FormatAmount(total));
}

void LedgerTotals::setTotalExpense(float total)
{
    m_totalExpense = total;
    m_status.setText(StatusParts::TotalExpense, FormatAmount(total));
}

void LedgerTotals::refreshTotalIncome()
{
    // The fee totals are read back from what the status bar shows.
    const float fees = float(qint64(TextToInt(m_status.text(StatusParts::TrainingFeeTotal)))
                             + TextToInt(m_status.text(StatusParts::MiscFeeTotal)));
    m_totalIncome = fees + m_otherIncome;
    m_status.setText(StatusParts::TotalIncome, FormatAmount(m_totalIncome));
}

void LedgerTotals::refreshIncomeTotals()
{
    refreshTotalIncome();
    refreshBalance();
}

void LedgerTotals::refreshBalance()
{
    m_balance = m_totalIncome - m_totalExpense;
    m_status.setText(StatusParts::Balance, FormatAmount(m_balance));
}

} // namespace vanteo
