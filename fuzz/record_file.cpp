// Record files as a damaged disk or another program may leave them: opening, reading every
// record and walking them one by one never crash, a walk ends after the last record, and a file
// that opens takes a new record.
#include "FuzzSupport.h"

#include "ledger/RecordFile.h"

using namespace vanteo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::EnsureApplication();
    const QString path = fuzz::WriteScratchFile(QStringLiteral("财务收入.edb"), fuzz::Bytes(data, size));
    RecordFile file;
    if (!file.open(path))
        return 0;
    const int count = file.recordCount();
    const std::optional<QList<QVariantList>> records = file.readAll();
    FUZZ_CHECK(!records || records->size() == count);

    int walked = 0;
    for (file.goToFirst(); file.currentRecord() != 0 && walked <= count; file.next()) {
        ++walked;
        FUZZ_CHECK(file.currentRecord() == walked);
        for (const RecordFile::Field &field : file.fields()) {
            if (field.type == RecordFile::FieldType::Text)
                file.text(field.name);
            else
                file.number(field.name);
        }
    }
    FUZZ_CHECK(walked == count);

    QVariantList blank;
    for (const RecordFile::Field &field : file.fields())
        blank << (field.type == RecordFile::FieldType::Text ? QVariant(QStringLiteral("新")) : QVariant(1.5f));
    if (file.appendRecord(blank))
        FUZZ_CHECK(file.recordCount() == count + 1);
    return 0;
}
