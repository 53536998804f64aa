// Whatever the update page's server sends: reading its version and announcement never crashes,
// and a section read lies within the page.
#include "FuzzSupport.h"

#include "data/Gbk.h"
#include "exchange/UpdateCheck.h"

using namespace vanteo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray body = fuzz::Bytes(data, size);
    const UpdatePage page = ReadUpdatePage(body);
    const QString text = GbkDecode(body);
    FUZZ_CHECK(page.version.isEmpty() || text.contains(page.version));
    FUZZ_CHECK(page.announcement.isEmpty() || text.contains(page.announcement));
    return 0;
}
