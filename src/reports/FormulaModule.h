#pragma once

#include <QString>

namespace vanteo {

// The functions of the formula module (muparser, which pulls in the OpenMP runtime); see
// data/FeatureModule.h. They are EvaluateExpression and ValidateFormula.
struct FormulaModule
{
    static constexpr const char *FileName = "vanteo-formula";
    static constexpr const char *FeatureName = "公式";
    static constexpr int Version = 1;

    int version;
    QString (*evaluate)(const QString &expression);
    bool (*validate)(const QString &formula);
};

// EvaluateExpression and ValidateFormula as the program reaches them: through the module,
// loaded at the first formula. Without the module there is no value (empty, false) and *error
// says why.
QString EvaluateExpressionByModule(const QString &expression, QString *error);
bool ValidateFormulaByModule(const QString &formula, QString *error);
// True when the module loads; false with the reason otherwise.
bool FormulaModuleLoads(QString *error);

} // namespace vanteo
