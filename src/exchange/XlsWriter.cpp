#include "exchange/XlsWriter.h"

#include <algorithm>

#include "data/PartialFile.h"
#include "exchange/CompoundFileWriter.h"
#include "exchange/LittleEndian.h"
#include "exchange/SharedStringTable.h"

#include <QIODevice>

#include <functional>
#include <vector>

namespace vanteo {

namespace {

// BIFF8 record types.
enum : quint16 {
    RecBof = 0x0809,
    RecEof = 0x000A,
    RecCodePage = 0x0042,
    RecWindow1 = 0x003D,
    RecFont = 0x0031,
    RecXf = 0x00E0,
    RecStyle = 0x0293,
    RecBoundSheet = 0x0085,
    RecDimensions = 0x0200,
    RecLabelSst = 0x00FD,
    RecWindow2 = 0x023E,
};

constexpr int RecordHeaderSize = 4;
constexpr int BofSize = RecordHeaderSize + 16;
constexpr int DimensionsSize = RecordHeaderSize + 14;
constexpr int LabelSstSize = RecordHeaderSize + 10;
constexpr int Window2Size = RecordHeaderSize + 18;
constexpr int EofSize = RecordHeaderSize;
// The cell format every cell uses: the built-in "@" (text) format, so that a number typed
// into an exported cell later stays text like its neighbours.
constexpr quint16 TextCellXf = 21;
constexpr quint32 NoText = 0xFFFFFFFFu;  // an empty cell: no record at all

void appendRecord(QByteArray &out, quint16 type, const QByteArray &body)
{
    le::put16(out, type);
    le::put16(out, quint16(body.size()));
    out.append(body);
}

QByteArray bof(quint16 substreamType)
{
    QByteArray b;
    le::put16(b, 0x0600);   // BIFF8
    le::put16(b, substreamType);
    le::put16(b, 0x0DBB);   // build and year of the application that wrote it
    le::put16(b, 0x07CC);
    le::put32(b, 0);        // file history
    le::put32(b, 0x06);     // lowest BIFF version that can read it
    return b;
}

// A string with an 8-bit length (fonts, sheet names); our names are all ASCII.
void putShortString(QByteArray &out, const QString &text)
{
    le::put8(out, quint8(text.size()));
    le::put8(out, 0x00);
    out.append(text.toLatin1());
}

QByteArray font()
{
    QByteArray f;
    le::put16(f, 200);      // height in twips: 10 pt
    le::put16(f, 0);        // no italic, no strike-out
    le::put16(f, 0x7FFF);   // automatic colour
    le::put16(f, 400);      // normal weight
    le::put16(f, 0);        // no super- or subscript
    le::put8(f, 0);         // no underline
    le::put8(f, 0);         // family
    le::put8(f, 0);         // character set
    le::put8(f, 0);
    putShortString(f, QStringLiteral("Arial"));
    return f;
}

QByteArray xf(quint16 font, quint16 format, bool style, quint8 usedAttributes)
{
    QByteArray x;
    le::put16(x, font);
    le::put16(x, format);
    le::put16(x, style ? 0xFFF5 : 0x0001);  // locked; a style has no parent (0xFFF), a cell's is style 0
    le::put8(x, 0x20);                     // general horizontal, bottom vertical alignment
    le::put8(x, 0);                        // no rotation
    le::put8(x, 0);                        // no indent, no shrink
    le::put8(x, usedAttributes);
    le::put32(x, 0);                       // no borders
    le::put32(x, 0);
    le::put16(x, 0x20C0);                  // default pattern colours
    return x;
}

QByteArray builtInStyle(quint16 xfIndex, quint8 styleId)
{
    QByteArray s;
    le::put16(s, 0x8000 | xfIndex);
    le::put8(s, styleId);
    le::put8(s, 0xFF);
    return s;
}

QString sheetName(int index) { return QStringLiteral("Sheet%1").arg(index + 1); }

// The workbook globals up to the shared strings, with the sheets' stream positions left at
// zero; sheetOffsetAt receives where each position goes.
QByteArray globalsHead(int sheetCount, std::vector<qsizetype> &sheetOffsetAt)
{
    QByteArray g;
    appendRecord(g, RecBof, bof(0x0005));
    QByteArray codePage;
    le::put16(codePage, 1200);  // strings are UTF-16
    appendRecord(g, RecCodePage, codePage);

    QByteArray window;
    for (quint16 v : {quint16(0x0168), quint16(0x001E), quint16(0x3A5C), quint16(0x2328),
                      quint16(0x0038), quint16(0), quint16(0), quint16(1), quint16(0x0258)})
        le::put16(window, v);  // position, size, tabs shown, first sheet active, one selected
    appendRecord(g, RecWindow1, window);

    // Four fonts: readers expect indices 0-3 (index 4 does not exist in BIFF).
    for (int i = 0; i < 4; ++i)
        appendRecord(g, RecFont, font());

    // The XF table Excel expects: 15 style XFs, the default cell XF 15, the style XFs of the
    // built-in number styles 16-20, then our text cell XF.
    appendRecord(g, RecXf, xf(0, 0, true, 0x00));
    for (int i = 1; i < 15; ++i)
        appendRecord(g, RecXf, xf(0, 0, true, 0xF4));
    appendRecord(g, RecXf, xf(0, 0, false, 0x00));
    for (quint16 format : {quint16(43), quint16(41), quint16(44), quint16(42), quint16(9)})
        appendRecord(g, RecXf, xf(0, format, true, 0xF8));
    appendRecord(g, RecXf, xf(0, 49, false, 0x04));  // differs from its parent by the format

    appendRecord(g, RecStyle, builtInStyle(0, 0));   // Normal
    appendRecord(g, RecStyle, builtInStyle(16, 3));  // Comma
    appendRecord(g, RecStyle, builtInStyle(17, 6));  // Comma [0]
    appendRecord(g, RecStyle, builtInStyle(18, 4));  // Currency
    appendRecord(g, RecStyle, builtInStyle(19, 7));  // Currency [0]
    appendRecord(g, RecStyle, builtInStyle(20, 5));  // Percent

    for (int s = 0; s < sheetCount; ++s) {
        QByteArray sheet;
        le::put32(sheet, 0);  // stream position of the sheet's BOF, set later
        le::put8(sheet, 0);   // visible
        le::put8(sheet, 0);   // worksheet
        putShortString(sheet, sheetName(s));
        sheetOffsetAt.push_back(g.size() + RecordHeaderSize);
        appendRecord(g, RecBoundSheet, sheet);
    }
    return g;
}

quint64 sheetSize(quint64 cells)
{
    return BofSize + DimensionsSize + cells * LabelSstSize + Window2Size + EofSize;
}

// Collects records and hands them to the container in large pieces.
class SheetOutput
{
public:
    explicit SheetOutput(CompoundFileWriter &file) : m_file(file) { m_buffer.reserve(Chunk + 64); }

    bool record(quint16 type, const QByteArray &body)
    {
        appendRecord(m_buffer, type, body);
        return spill();
    }
    bool label(quint16 row, quint16 column, quint32 stringIndex)
    {
        if (stringIndex == NoText)
            return true;
        char r[LabelSstSize];
        qToLittleEndian<quint16>(RecLabelSst, r);
        qToLittleEndian<quint16>(LabelSstSize - RecordHeaderSize, r + 2);
        qToLittleEndian<quint16>(row, r + 4);
        qToLittleEndian<quint16>(column, r + 6);
        qToLittleEndian<quint16>(TextCellXf, r + 8);
        qToLittleEndian<quint32>(stringIndex, r + 10);
        m_buffer.append(r, LabelSstSize);
        return spill();
    }
    bool flush()
    {
        const bool ok = m_file.write(m_buffer);
        m_buffer.clear();
        return ok;
    }

private:
    static constexpr qsizetype Chunk = 1 << 16;
    bool spill() { return m_buffer.size() < Chunk || flush(); }

    CompoundFileWriter &m_file;
    QByteArray m_buffer;
};

// rowWritten(row) is told of each table row written and returns false to stop.
bool writeSheet(SheetOutput &out, int sheet, const std::vector<quint32> &titleStrings,
                const std::vector<quint32> &cellStrings, int firstRow, int rows,
                const std::function<bool(int)> &rowWritten)
{
    const int columns = int(titleStrings.size());
    if (!out.record(RecBof, bof(0x0010)))
        return false;

    QByteArray dimensions;
    le::put32(dimensions, 0);
    le::put32(dimensions, columns ? quint32(rows + 1) : 0);  // one past the last row
    le::put16(dimensions, 0);
    le::put16(dimensions, quint16(columns));                // one past the last column
    le::put16(dimensions, 0);
    if (!out.record(RecDimensions, dimensions))
        return false;

    for (int c = 0; c < columns; ++c)
        if (!out.label(0, quint16(c), titleStrings[std::size_t(c)]))
            return false;
    for (int r = 0; r < rows; ++r) {
        const std::size_t base = std::size_t(firstRow + r) * std::size_t(columns);
        for (int c = 0; c < columns; ++c)
            if (!out.label(quint16(r + 1), quint16(c), cellStrings[base + std::size_t(c)]))
                return false;
        if (!rowWritten(firstRow + r))
            return false;
    }

    QByteArray window;
    le::put16(window, sheet == 0 ? 0x06B6 : 0x00B6);  // grid, headers, zeros; the first is selected
    le::put16(window, 0);       // top row
    le::put16(window, 0);       // left column
    le::put16(window, 0x40);    // automatic grid colour
    le::put16(window, 0);
    le::put16(window, 0);       // default zoom
    le::put16(window, 0);
    le::put32(window, 0);
    return out.record(RecWindow2, window) && out.record(RecEof, {});
}

bool failWith(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

} // namespace

bool WriteXls(const SheetTable &table, QIODevice &out, QString *error, int rowsPerSheet)
{
    const int dataRowsPerSheet = std::clamp(rowsPerSheet, 2, XlsMaxRowsPerSheet) - 1; // below the title row
    const int columns = int(table.titles.size());
    const int rowCount = std::max(0, table.rowCount);
    if (columns > XlsMaxColumns)
        return failWith(error, TooManyColumnsText(XlsMaxColumns, columns));
    const int sheetCount = std::max(1, (rowCount + dataRowsPerSheet - 1) / dataRowsPerSheet);

    // Collect the texts first: the shared string table sits in front of the sheets, and its
    // size decides where each sheet starts. An empty text gets no cell, as in a sheet typed
    // by hand.
    SharedStringTable strings;
    std::vector<quint64> sheetCells(std::size_t(sheetCount), 0);
    const auto addText = [&](QStringView text, quint32 &index, std::size_t hash) {
        if (text.size() > MaxCellTextLength)
            return false;
        index = text.isEmpty() ? NoText : strings.add(text, hash);
        return true;
    };
    std::vector<quint32> titleStrings(std::size_t(columns), NoText);
    for (int c = 0; c < columns; ++c) {
        if (!addText(table.titles.at(c), titleStrings[std::size_t(c)], SharedStringTable::hashOf(table.titles.at(c))))
            return failWith(error, CellTooLongText(0, c + 1));
        if (titleStrings[std::size_t(c)] != NoText)
            for (quint64 &cells : sheetCells)
                ++cells;
    }
    // Progress counts every row twice: once read from the list, once written.
    const qint64 work = 2 * qint64(rowCount);
    const QString stopped = ExportStoppedText();
    std::vector<quint32> cellStrings(std::size_t(rowCount) * std::size_t(columns), NoText);
    // A row's cells are hashed and their lookup asked for before the first is added.
    std::vector<SheetCell> rowCells;
    std::vector<std::size_t> rowHashes(std::size_t(columns), 0);
    rowCells.reserve(std::size_t(columns));
    for (int r = 0; r < rowCount; ++r) {
        if (r % RowsPerProgressReport == 0 && !ContinueWork(table.progress, r, work))
            return failWith(error, stopped);
        rowCells.clear();
        for (int c = 0; c < columns; ++c) {
            rowCells.push_back(table.cell(r, c));
            rowHashes[std::size_t(c)] = SharedStringTable::hashOf(rowCells.back().text());
            strings.prefetch(rowHashes[std::size_t(c)]);
        }
        for (int c = 0; c < columns; ++c) {
            quint32 &index = cellStrings[std::size_t(r) * std::size_t(columns) + std::size_t(c)];
            if (!addText(rowCells[std::size_t(c)].text(), index, rowHashes[std::size_t(c)]))
                return failWith(error, CellTooLongText(r + 1, c + 1));
            if (index != NoText)
                ++sheetCells[std::size_t(r / dataRowsPerSheet)];
        }
    }

    std::vector<qsizetype> sheetOffsetAt;
    QByteArray globals = globalsHead(sheetCount, sheetOffsetAt);
    globals.append(strings.records(quint32(globals.size())));
    appendRecord(globals, RecEof, {});

    quint64 streamSize = quint64(globals.size());
    for (int s = 0; s < sheetCount; ++s) {
        if (streamSize <= CompoundFileWriter::MaxStreamSize)
            le::set32(globals, sheetOffsetAt[std::size_t(s)], quint32(streamSize));
        streamSize += sheetSize(sheetCells[std::size_t(s)]);
    }

    CompoundFileWriter file(out, QStringLiteral("Workbook"), streamSize);
    SheetOutput sheets(file);
    bool ok = file.begin() && file.write(globals);
    globals = {};
    bool cancelled = false;
    const auto rowWritten = [&](int row) {
        cancelled = (row + 1) % RowsPerProgressReport == 0
            && !ContinueWork(table.progress, qint64(rowCount) + row + 1, work);
        return !cancelled;
    };
    for (int s = 0; ok && s < sheetCount; ++s) {
        const int firstRow = s * dataRowsPerSheet;
        const int rows = std::min(dataRowsPerSheet, rowCount - firstRow);
        ok = writeSheet(sheets, s, titleStrings, cellStrings, firstRow, std::max(rows, 0), rowWritten);
    }
    ok = ok && sheets.flush() && file.finish();
    if (cancelled || (ok && !ContinueWork(table.progress, work, work)))
        return failWith(error, stopped);
    if (!ok)
        return failWith(error, WorkbookWriteFailedText());
    return true;
}

bool WriteXlsFile(const SheetTable &table, const QString &path, QString *error, int rowsPerSheet)
{
    PartialFile file(path);
    if (!file.create())
        return failWith(error, CannotCreateFileText(path));
    if (!WriteXls(table, file.file(), error, rowsPerSheet))
        return false;
    return file.replace() || failWith(error, CannotReplaceFileText(path));
}

} // namespace vanteo
