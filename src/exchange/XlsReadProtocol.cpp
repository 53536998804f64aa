/*
 * Encodes and decodes the frames that the .xls reader process sends to the program on its stdout.
 * XlsAnswerWriter puts a helper answer head, then sheet frames, row frames and one end frame onto
 * a QDataStream. XlsAnswerParser, driven through HelperAnswerParser, decodes one frame per
 * readFrame call. It keeps the first sheet's first row as the titles. It passes a later sheet's
 * rows to SheetRows only when that sheet's first row repeats those titles. The end frame carries
 * the refusal, and SheetRows is finished only when that refusal is None.
 */
#include "exchange/XlsReadProtocol.h"

#include "exchange/SheetRows.h"

#include <QIODevice>
#include <QtEndian>

#include <algorithm>

namespace vanteo {

namespace {

// Both sides must agree on this value, since the writer starts its answer with it and the parser
// checks for it.
constexpr quint32 AnswerMagic = 0x56545852; // "VTXR"

enum class Frame : quint8 { Row = 1, End = 2, Sheet = 3 };

// Only the column and the text are compared, so a difference in lostDigits alone still counts as
// the same titles.
bool sameCells(const QList<XlsCell> &a, const QList<XlsCell> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(), [](const XlsCell &x, const XlsCell &y) {
        return x.column == y.column && x.text == y.text;
    });
}

// True when all count cells of a row have arrived. A row is read only then, so a long row that
// arrives in many pieces is not decoded again with each piece.
bool cellsArrived(QIODevice *device, quint16 count)
{
    // The position is restored before returning, so readRow then decodes the cells from their
    // first byte.
    const qint64 start = device->pos();
    bool arrived = true;
    for (quint16 i = 0; i < count && arrived; ++i) {
        // A column, a mark, then a text: its length in bytes (all ones for a null text) and its bytes.
        constexpr qint64 Head = 2 + 1 + 4;
        const QByteArray head = device->peek(Head);
        // For example, a text of 5 bytes makes a cell of 2+1+4+5 = 12 bytes, and the null mark
        // adds nothing. A head shorter than 7 bytes already makes arrived false.
        const quint32 textBytes = head.size() < Head ? 0 : qFromBigEndian<quint32>(head.constData() + 3);
        const qint64 size = Head + (textBytes == 0xffffffffu ? 0 : qint64(textBytes));
        // The seek steps past this cell, so the next peek sees the following cell's head.
        arrived = head.size() == Head && device->bytesAvailable() >= size && device->seek(device->pos() + size);
    }
    device->seek(start);
    return arrived;
}

} // namespace

QString XlsRefusalText(XlsRefusal refusal)
{
    switch (refusal) {
    case XlsRefusal::None:
        break;
    case XlsRefusal::CannotOpen:
        return QStringLiteral("无法打开这个文件，请检查文件是否存在、能否读取。");
    case XlsRefusal::TooLarge:
        return QStringLiteral("文件中的工作表太大，无法导入，请分成几个较小的文件。");
    case XlsRefusal::Damaged:
        return QStringLiteral("文件已损坏，无法读取（不是完整的Excel 97-2003工作簿）。");
    case XlsRefusal::Password:
        return QStringLiteral("这个工作簿设有密码，请先在表格软件中取消密码再导入。");
    }
    // XlsRefusal::None, and any value outside the enum, gives an empty text.
    return {};
}

XlsAnswerWriter::XlsAnswerWriter(QIODevice *device) : m_out(device)
{
    StartHelperAnswer(m_out, AnswerMagic);
}

void XlsAnswerWriter::sheet(const QString &name)
{
    m_out << quint8(Frame::Sheet) << name;
}

void XlsAnswerWriter::row(quint32 sheetRowNumber, const QList<XlsCell> &cells)
{
    m_out << quint8(Frame::Row) << sheetRowNumber << quint16(cells.size());
    for (const XlsCell &cell : cells)
        m_out << quint16(cell.column) << cell.lostDigits << cell.text;
}

bool XlsAnswerWriter::finish(XlsRefusal refusal)
{
    m_out << quint8(Frame::End) << quint8(refusal);
    // The status reflects every earlier write on the stream, so one failed frame makes finish
    // return false.
    return m_out.status() == QDataStream::Ok;
}

XlsAnswerParser::XlsAnswerParser(SheetRows &rows) : HelperAnswerParser(AnswerMagic), m_rows(rows) {}

XlsAnswerParser::Step XlsAnswerParser::readFrame(QDataStream &in)
{
    quint8 kind = 0;
    in >> kind;
    // The kind byte itself has not arrived yet.
    if (readPastEnd(in))
        return Step::NeedMore;
    if (kind == quint8(Frame::Row))
        return readRow(in);
    if (kind == quint8(Frame::Sheet))
        return readSheet(in);
    if (kind != quint8(Frame::End))
        return Step::Broken;
    quint8 refusal = 0;
    in >> refusal;
    if (readPastEnd(in))
        return Step::NeedMore;
    // A value above Password names no refusal, so the whole answer is treated as broken.
    if (refusal > quint8(XlsRefusal::Password))
        return Step::Broken;
    m_refusal = XlsRefusal(refusal);
    if (m_refusal == XlsRefusal::None)
        m_rows.finish();
    return Step::Last;
}

XlsAnswerParser::Step XlsAnswerParser::readSheet(QDataStream &in)
{
    QString name;
    if (const Step step = readText(in, &name); step != Step::Done)
        return step;
    ++m_sheets;
    m_sheetName = std::move(name);
    // Resetting this lets a new sheet number its rows from 1 again. It also marks the sheet's next
    // row as that sheet's first (m_lastRow == 0).
    m_lastRow = 0;
    return Step::Done;
}

XlsAnswerParser::Step XlsAnswerParser::readRow(QDataStream &in)
{
    quint32 number = 0;
    quint16 count = 0;
    in >> number >> count;
    if (readPastEnd(in))
        return Step::NeedMore;
    // Row numbers must rise strictly within a sheet. After row 5, a row numbered 5 or 3 is Broken,
    // and so is row 65,537 or a row with no cells.
    if (number <= m_lastRow || number > XlsMaxRows || count == 0 || count > XlsMaxColumns)
        return Step::Broken;
    if (!cellsArrived(in.device(), count))
        return Step::NeedMore;
    QList<XlsCell> cells;
    cells.reserve(count);
    int previous = -1;
    for (quint16 i = 0; i < count; ++i) {
        quint16 column = 0;
        quint8 lostDigits = 0;
        in >> column >> lostDigits;
        if (readPastEnd(in))
            return Step::NeedMore;
        QString text;
        if (const Step step = readText(in, &text); step != Step::Done)
            return step;
        // Columns must rise strictly and stay below 256. A null or empty text is Broken, because
        // the writer sends only non-empty cells.
        if (int(column) <= previous || column >= XlsMaxColumns || lostDigits > 1 || text.isEmpty())
            return Step::Broken;
        previous = column;
        cells.append({int(column), std::move(text), lostDigits == 1});
    }
    const bool firstOfSheet = m_lastRow == 0;
    m_lastRow = number;
    // This branch covers rows before any sheet frame and rows of the first sheet. Its first row
    // becomes the titles and is kept like any other row.
    if (m_sheets <= 1) {
        if (m_titles.isEmpty())
            m_titles = cells;
    } else if (firstOfSheet) {
        m_sheetContinues = !m_titles.isEmpty() && sameCells(cells, m_titles);
        if (m_sheetContinues)
            m_rows.startSheet(m_sheetName);
        else
            m_rows.leaveOutSheet(m_sheetName);
        // The first row of a later sheet is only compared against the titles and is never handed
        // on, so the repeated title row is left out.
        return Step::Done;
    } else if (!m_sheetContinues) {
        // Rows of a left-out sheet are dropped.
        return Step::Done;
    }
    m_rows.startRow(number);
    for (const XlsCell &cell : std::as_const(cells))
        m_rows.setCell(cell.column, cell.text, cell.lostDigits);
    return Step::Done;
}

} // namespace vanteo
