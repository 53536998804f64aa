#pragma once

#include <QObject>
#include <QString>

namespace vanteo {

class StatusParts;

// The four running totals of the ledger, in single precision, each shown in its status-bar part
// (StatusParts::OtherIncome, TotalIncome, TotalExpense and Balance). Total income counts the
// trainee fees of the whole register, which the status bar's fee totals are only while no query
// narrows the list. Whatever else shows those fees (the income list's summary rows, and so its
// printout) follows traineeFeesChanged.
class LedgerTotals : public QObject
{
    Q_OBJECT

public:
    explicit LedgerTotals(StatusParts &status) : m_status(status) {}

    float otherIncome() const { return m_otherIncome; }
    float totalIncome() const { return m_totalIncome; }
    float totalExpense() const { return m_totalExpense; }
    float balance() const { return m_balance; }
    // The trainee fee totals of the whole register.
    QString feeTotalText() const;
    QString miscFeeTotalText() const;
    // Emits traineeFeesChanged when either differs from what was held.
    void setTraineeFees(int fee, int misc);

    void setOtherIncome(float total);
    void setTotalExpense(float total);
    // Total income from the shown fee totals and the other income, then the balance.
    void refreshIncomeTotals();
    void refreshBalance();

Q_SIGNALS:
    void traineeFeesChanged();

private:
    void refreshTotalIncome();

    StatusParts &m_status;
    int m_traineeFee = 0;
    int m_traineeMisc = 0;
    float m_otherIncome = 0.0f;
    float m_totalIncome = 0.0f;
    float m_totalExpense = 0.0f;
    float m_balance = 0.0f;
};

} // namespace vanteo
