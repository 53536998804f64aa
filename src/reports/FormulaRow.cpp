// Kept apart from Formula.cpp: reports fill rows into formulas without loading the evaluator.
#include "reports/Formula.h"

namespace vanteo {

QString SubstituteRow(const QString &formula, const QStringList &titles, const QStringList &cells)
{
    QString working = formula;
    for (qsizetype c = 0; c < titles.size(); ++c)
        working.replace(u'[' + titles[c] + u']', cells.value(c), Qt::CaseInsensitive);
    return working;
}

} // namespace vanteo
