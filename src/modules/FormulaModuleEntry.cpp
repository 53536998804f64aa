// The formula module: report formulas evaluated, with muparser loaded only when one is.
#include "reports/Formula.h"
#include "reports/FormulaModule.h"

namespace vanteo {
namespace {

constexpr FormulaModule table{FormulaModule::Version, EvaluateExpression, ValidateFormula};

} // namespace
} // namespace vanteo

extern "C" Q_DECL_EXPORT const void *vanteo_module_entry()
{
    return &vanteo::table;
}
