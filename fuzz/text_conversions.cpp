// GBK and the text conversions on any text: bytes decode and re-encode without a crash, text
// that GBK can hold comes back unchanged, a cut fits its bytes, and numbers read from any text.
#include "FuzzSupport.h"

#include "data/Conversions.h"
#include "data/Gbk.h"

using namespace vanteo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);

    // The bytes as GBK, as the settings file and old registers give them.
    const QString decoded = GbkDecode(bytes);
    const QByteArray encoded = GbkEncode(decoded);
    FUZZ_CHECK(GbkLength(decoded) == encoded.size());
    if (GbkCanEncode(decoded))
        FUZZ_CHECK(GbkDecode(encoded) == decoded);

    // The bytes as UTF-8, as typed text arrives.
    const QString typed = QString::fromUtf8(bytes);
    const qsizetype limit = size ? data[0] : 0;
    const QString cut = GbkCut(typed, limit);
    FUZZ_CHECK(GbkLength(cut) <= limit);
    FUZZ_CHECK(typed.startsWith(cut));
    FUZZ_CHECK(GbkCompareUpper(typed, typed) == 0);
    GbkUpperKey(typed);

    TextToInt(typed);
    const double number = TextToNumber(typed);
    TruncatedInt(number);
    NumberToText(number);
    NumberToText(float(number));
    FormatAmount(float(number));
    return 0;
}
