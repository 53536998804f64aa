/*
 * Reaches the formula evaluator only through the loadable module: each function asks LoadModule
 * for it and, when it cannot be had, gives an empty text or false, with LoadModule's reason in
 * *error.
 */
#include "reports/FormulaModule.h"

#include "data/FeatureModule.h"

namespace vanteo {

QString EvaluateExpressionByModule(const QString &expression, QString *error)
{
    const FormulaModule *module = LoadModule<FormulaModule>(error);
    return module ? module->evaluate(expression) : QString();
}

bool ValidateFormulaByModule(const QString &formula, QString *error)
{
    const FormulaModule *module = LoadModule<FormulaModule>(error);
    return module && module->validate(formula);
}

bool FormulaModuleLoads(QString *error)
{
    return LoadModule<FormulaModule>(error) != nullptr;
}

} // namespace vanteo
