#pragma once

#include <QList>
#include <QString>

class QLabel;
class QStatusBar;

namespace vanteo {

// The 18 parts of the status bar `状态条1`: up to part 15, even parts are fixed captions and odd
// parts show values; parts 16 and 17 hold notes. Every part shows its whole text: the bar takes
// another line when one line cannot hold them all.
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
        FirstNote = 16,
        Count = 18
    };

    explicit StatusParts(QStatusBar *bar);

    QString text(int part) const;
    void setText(int part, const QString &text);

private:
    class PartsFlow;
    QList<QLabel *> m_parts;
    PartsFlow *m_flow = nullptr;
};

} // namespace vanteo
