// .xlsx workbooks damaged or crafted: the archive and its XML parts never crash the reader,
// which either gives rows or says why not.
#include "SheetChecks.h"

#include "exchange/XlsxFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vanteo::fuzz::CheckFileReader(QStringLiteral("学员.xlsx"), data, size, vanteo::ReadXlsx);
    return 0;
}
