// Any formula the operator may type, with any column titles and cells: checking, substituting
// and evaluating never crash, and a value is always a finite number.
#include "FuzzSupport.h"

#include "reports/Formula.h"

#include <cmath>

using namespace vanteo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // formula, then titles and cells in pairs, one per line.
    const QStringList lines = QString::fromUtf8(fuzz::Bytes(data, size)).split(u'\n');
    const QString formula = lines.value(0);
    QStringList titles;
    QStringList cells;
    for (qsizetype i = 1; i + 1 < lines.size(); i += 2) {
        titles << lines.at(i);
        cells << lines.at(i + 1);
    }
    ValidateFormula(formula);
    for (const QString &expression : {formula, SubstituteRow(formula, titles, cells)}) {
        const QString value = EvaluateExpression(expression);
        if (!value.isEmpty()) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            FUZZ_CHECK(ok && std::isfinite(number));
        }
    }
    return 0;
}
