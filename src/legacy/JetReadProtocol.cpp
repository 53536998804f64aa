/*
 * Encodes and decodes both directions of the exchange with the reader process, with QDataStream
 * set to HelperStreamVersion. The request is a magic word, a table count and, for each table, its
 * name and its column names with one-byte types; DecodeJetRequest accepts it only when it parses
 * to the last byte. The answer begins with StartHelperAnswer's header, then a Table frame before
 * each table's Row frames, and one End frame. JetFrameParser gets frames through
 * HelperAnswerParser's readFrame and checks each one against the layouts it was built with: a
 * frame cut short yields NeedMore, a frame that breaks the layouts yields Broken, and End yields
 * Last.
 */
#include "legacy/JetReadProtocol.h"

#include <QIODevice>

namespace vanteo {

namespace {

constexpr quint32 RequestMagic = 0x56544a51; // "VTJQ"
constexpr quint32 ResultMagic = 0x56544a52;  // "VTJR"

// Frame and cell kinds travel as one byte each. A byte outside these values makes the parser
// return Broken.
enum class Frame : quint8 { Table = 1, Row = 2, End = 3 };
// The cell tags take the enum's default numbering (Null 0, Text 1, Integer 2), so the writer and
// the parser must share this order.
enum class Cell : quint8 { Null, Text, Integer };

} // namespace

QString JetDamagedText(const QString &detail)
{
    return QStringLiteral("文件已损坏，无法完整读取（%1）。").arg(detail);
}

QByteArray EncodeJetRequest(const QList<JetTableLayout> &layouts)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(HelperStreamVersion);
    // Both counts go out as qint32, which DecodeJetRequest reads back and bounds.
    out << RequestMagic << qint32(layouts.size());
    for (const JetTableLayout &table : layouts) {
        out << table.name << qint32(table.columns.size());
        for (const JetColumnLayout &column : table.columns)
            out << column.name << quint8(column.type);
    }
    return bytes;
}

bool DecodeJetRequest(const QByteArray &bytes, QList<JetTableLayout> *layouts)
{
    QDataStream in(bytes);
    in.setVersion(HelperStreamVersion);
    quint32 magic = 0;
    qint32 tableCount = 0;
    in >> magic >> tableCount;
    // The bounds of 64 tables and, further down, 256 columns cap how many reads a bad count can
    // cause. For example, a table count of 65 or of -1 fails here before anything else is read.
    if (in.status() != QDataStream::Ok || magic != RequestMagic || tableCount < 0 || tableCount > 64)
        return false;
    for (qint32 t = 0; t < tableCount; ++t) {
        JetTableLayout table;
        qint32 columnCount = 0;
        in >> table.name >> columnCount;
        if (in.status() != QDataStream::Ok || columnCount < 0 || columnCount > 256)
            return false;
        for (qint32 c = 0; c < columnCount; ++c) {
            QString name;
            quint8 type = 0;
            in >> name >> type;
            // With Text 0 and Long 1, any type byte above 1 is rejected rather than cast to an
            // enum value that does not exist.
            if (type > quint8(JetColumnLayout::Type::Long))
                return false;
            table.columns.append({name, JetColumnLayout::Type(type)});
        }
        layouts->append(table);
    }
    // Bytes left over after the last column also make the request invalid.
    return in.status() == QDataStream::Ok && in.atEnd();
}

JetFrameWriter::JetFrameWriter(QIODevice *device) : m_out(device)
{
    // The answer header is written in the constructor, so it always precedes the first frame.
    StartHelperAnswer(m_out, ResultMagic);
}

void JetFrameWriter::beginTable(const QString &name, qint64 lastAutoNumber)
{
    m_out << quint8(Frame::Table) << name << lastAutoNumber;
}

void JetFrameWriter::row(const QVariantList &values)
{
    m_out << quint8(Frame::Row) << qint32(values.size());
    for (const QVariant &value : values) {
        // An invalid QVariant is sent as Null and a QString as Text. Every other value is sent as
        // Integer through toLongLong. The parser accepts Text only in Text columns and Integer
        // only in Long columns.
        if (!value.isValid())
            m_out << quint8(Cell::Null);
        else if (value.typeId() == QMetaType::QString)
            m_out << quint8(Cell::Text) << value.toString();
        else
            m_out << quint8(Cell::Integer) << value.toLongLong();
    }
}

bool JetFrameWriter::finish(bool ok, const QString &error)
{
    // The returned status also covers earlier frames, because QDataStream keeps a failed write
    // status until it is reset.
    m_out << quint8(Frame::End) << ok << error;
    return m_out.status() == QDataStream::Ok;
}

JetFrameParser::JetFrameParser(const QList<JetTableLayout> &layouts) : HelperAnswerParser(ResultMagic), m_layouts(layouts) {}

JetFrameParser::Step JetFrameParser::readFrame(QDataStream &in)
{
    quint8 kind = 0;
    in >> kind;
    // A frame cut off by the end of the bytes received so far yields NeedMore, not Broken.
    if (readPastEnd(in))
        return Step::NeedMore;
    switch (Frame(kind)) {
    case Frame::Table: {
        JetTable table;
        if (const Step step = readText(in, &table.name); step != Step::Done)
            return step;
        in >> table.lastAutoNumber;
        if (readPastEnd(in))
            return Step::NeedMore;
        // The tables come in the order they were asked for, each once.
        if (m_tables.size() >= m_layouts.size() || table.name != m_layouts[m_tables.size()].name)
            return Step::Broken;
        // The Row frames that follow belong to this most recently appended table.
        m_tables.append(table);
        return Step::Done;
    }
    case Frame::Row:
        return readRow(in);
    case Frame::End: {
        bool ok = false;
        QString error;
        in >> ok;
        if (readPastEnd(in))
            return Step::NeedMore;
        if (const Step step = readText(in, &error); step != Step::Done)
            return step;
        // A reader that reports success must have sent every table asked for. A failure may come
        // after only some tables, and its error text is kept for the operator.
        if (ok && m_tables.size() != m_layouts.size())
            return Step::Broken;
        m_ok = ok;
        m_error = error;
        return Step::Last;
    }
    }
    // A kind byte that names no frame, 0 included, ends as Broken.
    return Step::Broken;
}

JetFrameParser::Step JetFrameParser::readRow(QDataStream &in)
{
    // A Row frame before any Table frame is Broken.
    if (m_tables.isEmpty())
        return Step::Broken;
    // The row belongs to the latest Table frame. Because tables arrive in the order asked for, its
    // layout sits at the same index.
    const QList<JetColumnLayout> &columns = m_layouts[m_tables.size() - 1].columns;
    qint32 width = 0;
    in >> width;
    if (readPastEnd(in))
        return Step::NeedMore;
    // A table asked for with 4 columns rejects a row that claims 3 or 5 values.
    if (width != columns.size())
        return Step::Broken;
    QVariantList row;
    row.reserve(width);
    for (const JetColumnLayout &column : columns) {
        quint8 kind = 0;
        in >> kind;
        if (readPastEnd(in))
            return Step::NeedMore;
        // Null is allowed in any column. Any other tag must match the column's type, so Text in a
        // Long column is Broken.
        if (kind == quint8(Cell::Null)) {
            row.append(QVariant());
        } else if (kind == quint8(Cell::Text) && column.type == JetColumnLayout::Type::Text) {
            QString text;
            if (const Step step = readText(in, &text); step != Step::Done)
                return step;
            // A stored empty text must stay apart from NULL all the way into the new file.
            if (text.isNull())
                text = QString::fromLatin1("");
            row.append(text);
        } else if (kind == quint8(Cell::Integer) && column.type == JetColumnLayout::Type::Long) {
            qint64 value = 0;
            in >> value;
            if (readPastEnd(in))
                return Step::NeedMore;
            row.append(value);
        } else {
            return Step::Broken;
        }
    }
    // The row is stored only after every cell has been read. A row cut off partway therefore
    // changes neither m_tables nor m_rowCount.
    m_tables.last().rows.append(row);
    ++m_rowCount;
    return Step::Done;
}

QList<JetTable> JetFrameParser::takeTables()
{
    // Hands over the tables and leaves the parser's list empty, so a second call returns none.
    return std::exchange(m_tables, {});
}

} // namespace vanteo
