#pragma once

#include <QList>
#include <QString>

class QStatusBar;

namespace vanteo {

// The 18 parts of the status bar `状态条1`: even parts are fixed labels, odd parts show values.
// Each part is as wide as its text; when the bar is short of room the values are elided, with
// the whole text in their tooltip.
class StatusParts
{
public:
    enum Part {
        Operator = 1,
        TraineeCount = 3,
        TrainingFeeTotal = 5,
        MiscFeeTotal = 7,
        OtherIncome = 9,
        TotalIncome = 11,
        TotalExpense = 13,
        Balance = 15,
        Count = 18
    };

    explicit StatusParts(QStatusBar *bar);

    QString text(int part) const;
    void setText(int part, const QString &text);

private:
    class PartLabel;
    QList<PartLabel *> m_parts;
};

} // namespace vanteo
