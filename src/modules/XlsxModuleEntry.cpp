// The .xlsx module: Excel 2007 workbooks written and read, with libxlsxwriter and libzip loaded
// only when such a file is.
#include "exchange/XlsxFileReader.h"
#include "exchange/XlsxModule.h"
#include "exchange/XlsxWriter.h"

namespace vanteo {
namespace {

constexpr XlsxModule table{XlsxModule::Version, WriteXlsx, ReadXlsx};

} // namespace
} // namespace vanteo

extern "C" Q_DECL_EXPORT const void *vanteo_module_entry()
{
    return &vanteo::table;
}
