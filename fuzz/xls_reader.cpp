// Whatever the .xls reader writes (libfreexl parses files from outside and may be led astray):
// the program's side takes it in pieces of any size without a crash, the pieces' sizes change
// nothing, and the rows it keeps are numbered upwards with every cell readable.
#include "SheetChecks.h"

#include "exchange/XlsReadProtocol.h"

using namespace vanteo;

namespace {

struct Outcome
{
    XlsAnswerParser::State state;
    XlsRefusal refusal;
    QList<QStringList> rows;
};

Outcome parse(const QByteArray &bytes, qsizetype piece)
{
    SheetRows rows;
    XlsAnswerParser parser(rows);
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        parser.feed(bytes.mid(at, piece));
    const bool read = parser.state() == XlsAnswerParser::State::Finished && parser.refusal() == XlsRefusal::None;
    fuzz::CheckSheet(read, rows, read ? QString() : QStringLiteral("refused"));
    Outcome outcome{parser.state(), parser.refusal(), {}};
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList row{QString::number(rows.sheetRowNumber(r))};
        for (int c = 0; c < rows.cellCount(r); ++c)
            row.append(rows.cell(r, c).toString());
        outcome.rows.append(row);
    }
    return outcome;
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
    FUZZ_CHECK(whole.state == pieces.state && whole.refusal == pieces.refusal && whole.rows == pieces.rows);
    FUZZ_CHECK(whole.rows.size() <= qsizetype(XlsMaxRows));
    return 0;
}
