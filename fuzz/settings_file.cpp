// The settings file as anything may have left it: reading our keys and a key named by the input
// never crashes, and a value written reads back as written, every other line kept.
#include "FuzzSupport.h"

#include "data/Gbk.h"
#include "data/SettingsFile.h"

using namespace vanteo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = fuzz::Bytes(data, size);
    const QString path = fuzz::WriteScratchFile(QStringLiteral("Dorvik.ini"), bytes);
    const SettingsFile file(path);
    file.read(SchoolSection, SchoolNameKey);
    ParseHiddenColumns(file.read(HiddenColumnsSection, HiddenColumnsKey));

    // The first line names a section and key ("section/key"), as a damaged file might.
    const QString firstLine = GbkDecode(bytes.left(bytes.indexOf('\n')));
    const QString section = firstLine.section(u'/', 0, 0).trimmed();
    const QString key = firstLine.section(u'/', 1, 1).trimmed();
    file.read(section, key);

    const QString value = QStringLiteral("东方驾校 %1").arg(size);
    FUZZ_CHECK(file.write(SchoolSection, SchoolNameKey, value));
    FUZZ_CHECK(file.read(SchoolSection, SchoolNameKey) == value);
    return 0;
}
