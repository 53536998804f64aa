// .xls workbooks damaged or crafted: the reader (libfreexl takes a path, so the bytes go through
// a file) never crashes, and either gives rows or says why not.
#include "SheetChecks.h"

#include "exchange/XlsFileReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    vanteo::fuzz::CheckFileReader(QStringLiteral("学员.xls"), data, size, vanteo::ReadXls);
    return 0;
}
