// Whatever the old-register reader writes (it parses files from outside and may be led astray):
// the program's side takes it in pieces of any size without a crash, and the pieces' sizes
// change nothing. The reader's side reads any request the same way.
#include "FuzzSupport.h"

#include "legacy/JetReadProtocol.h"

using namespace vanteo;

namespace {

const QList<JetTableLayout> &readerLayouts()
{
    static const QList<JetTableLayout> tables{
        {QStringLiteral("学员管理"), {{QStringLiteral("编号"), JetColumnLayout::Type::Long}, {QStringLiteral("姓名"), JetColumnLayout::Type::Text}}},
        {QStringLiteral("manager"), {{QStringLiteral("用户名"), JetColumnLayout::Type::Text}}},
    };
    return tables;
}

struct Outcome
{
    JetFrameParser::State state;
    qint64 rows;
    bool ok;
    QString error;
    QList<JetTable> tables;
};

Outcome parse(const QByteArray &bytes, qsizetype piece)
{
    JetFrameParser parser(readerLayouts());
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        parser.feed(bytes.mid(at, piece));
    return {parser.state(), parser.rowCount(), parser.ok(), parser.error(), parser.takeTables()};
}

bool sameTables(const QList<JetTable> &a, const QList<JetTable> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].name != b[i].name || a[i].rows != b[i].rows || a[i].lastAutoNumber != b[i].lastAutoNumber)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte sets the size of the pieces the output arrives in.
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArray output = fuzz::Bytes(data + 1, size - 1);
    const Outcome whole = parse(output, qMax<qsizetype>(1, output.size()));
    const Outcome pieces = parse(output, piece);
    FUZZ_CHECK(whole.state == pieces.state && whole.rows == pieces.rows && whole.ok == pieces.ok && whole.error == pieces.error);
    FUZZ_CHECK(sameTables(whole.tables, pieces.tables));

    QList<JetTableLayout> asked;
    if (DecodeJetRequest(output, &asked)) {
        QList<JetTableLayout> again;
        FUZZ_CHECK(DecodeJetRequest(EncodeJetRequest(asked), &again) && again.size() == asked.size());
    }
    return 0;
}
