#include "reports/Formula.h"

#include <muParser.h>

#include <cmath>

namespace vanteo {

QString EvaluateExpression(const QString &expression)
{
    // The evaluator reads only ASCII; anything else cannot be part of an arithmetic expression.
    for (QChar c : expression) {
        if (c.unicode() >= 0x80)
            return QString();
    }
    try {
        // One parser per thread: building one for every cell of a report costs more than the
        // evaluation itself.
        thread_local mu::Parser parser;
        parser.SetExpr(expression.toStdString());
        const double value = parser.Eval();
        // "1,200*2" reads as two expressions; only exactly one counts.
        if (parser.GetNumResults() != 1 || !std::isfinite(value))
            return QString();
        QString text = QString::number(value == 0.0 ? 0.0 : value, 'g', 15);
        if (text.startsWith(u'.'))
            text.prepend(u'0');
        return text;
    } catch (const mu::Parser::exception_type &) {
        return QString();
    }
}

bool ValidateFormula(const QString &formula)
{
    QString working = formula;
    while (working.contains(u'[')) {
        const qsizetype open = working.indexOf(u'[');
        const qsizetype close = working.indexOf(u']');
        if (close < 0 || close < open)
            return false;
        working.replace(working.mid(open, close - open + 1), QStringLiteral(" 5"));
    }
    return !EvaluateExpression(working).isEmpty();
}

} // namespace vanteo
