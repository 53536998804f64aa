// CSV files as anyone may hand the office: reading never crashes, and either gives rows or says
// why not.
#include "SheetChecks.h"

#include "exchange/CsvFileReader.h"

using namespace vanteo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::EnsureApplication();
    SheetRows rows;
    QString error;
    const bool read = ReadCsv(QByteArrayView(data, qsizetype(size)), rows, &error);
    fuzz::CheckSheet(read, rows, error);
    return 0;
}
