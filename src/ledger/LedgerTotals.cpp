/*
 * Holds the ledger's running totals and shows each one, formatted, in its status-bar part. Setting
 * the fee totals only emits traineeFeesChanged. refreshIncomeTotals then derives total income from
 * the held fees and other income, and the balance from that minus total expense.
 */
#include "ledger/LedgerTotals.h"

#include "data/Conversions.h"
#include "ui/StatusParts.h"

namespace vanteo {

QString LedgerTotals::feeTotalText() const
{
    return NumberToText(m_traineeFee);
}

QString LedgerTotals::miscFeeTotalText() const
{
    return NumberToText(m_traineeMisc);
}

void LedgerTotals::setTraineeFees(int fee, int misc)
{
    if (fee == m_traineeFee && misc == m_traineeMisc)
        return;
    m_traineeFee = fee;
    m_traineeMisc = misc;
    Q_EMIT traineeFeesChanged();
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
    // Summed as qint64 so two large int totals cannot overflow before the float conversion.
    const float fees = float(qint64(m_traineeFee) + m_traineeMisc);
    m_totalIncome = fees + m_otherIncome;
    m_status.setText(StatusParts::TotalIncome, FormatAmount(m_totalIncome));
}

void LedgerTotals::refreshIncomeTotals()
{
    // Income first, because refreshBalance reads m_totalIncome.
    refreshTotalIncome();
    refreshBalance();
}

void LedgerTotals::refreshBalance()
{
    m_balance = m_totalIncome - m_totalExpense;
    m_status.setText(StatusParts::Balance, FormatAmount(m_balance));
}

} // namespace vanteo
