#include "legacy/JetReadProtocol.h"

#include <QBuffer>
#include <QIODevice>
#include <QtEndian>

namespace vanteo {

namespace {

constexpr quint32 RequestMagic = 0x56544a51; // "VTJQ"
constexpr quint32 ResultMagic = 0x56544a52;  // "VTJR"
constexpr auto StreamVersion = QDataStream::Qt_6_4;
// A serialized QString with no text at all (a null one).
constexpr quint32 NullText = 0xffffffffu;

enum class Frame : quint8 { Table = 1, Row = 2, End = 3 };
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
    out.setVersion(StreamVersion);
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
    in.setVersion(StreamVersion);
    quint32 magic = 0;
    qint32 tableCount = 0;
    in >> magic >> tableCount;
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
            if (type > quint8(JetColumnLayout::Type::Long))
                return false;
            table.columns.append({name, JetColumnLayout::Type(type)});
        }
        layouts->append(table);
    }
    return in.status() == QDataStream::Ok && in.atEnd();
}

JetFrameWriter::JetFrameWriter(QIODevice *device) : m_out(device)
{
    m_out.setVersion(StreamVersion);
    m_out << ResultMagic;
}

void JetFrameWriter::beginTable(const QString &name, qint64 lastAutoNumber)
{
    m_out << quint8(Frame::Table) << name << lastAutoNumber;
}

void JetFrameWriter::row(const QVariantList &values)
{
    m_out << quint8(Frame::Row) << qint32(values.size());
    for (const QVariant &value : values) {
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
    m_out << quint8(Frame::End) << ok << error;
    return m_out.status() == QDataStream::Ok;
}

JetFrameParser::JetFrameParser(const QList<JetTableLayout> &layouts) : m_layouts(layouts) {}

namespace {

// What a read left the stream in: wait for more bytes, or give up on output no reader writes.
bool readPastEnd(const QDataStream &in)
{
    return in.status() == QDataStream::ReadPastEnd;
}

// QDataStream would allocate whatever length a text claims before reading it; the claim is
// checked against the bytes that have arrived first.
enum class Text { Read, NeedMore, Broken };
Text readText(QDataStream &in, QString *text)
{
    const QByteArray prefix = in.device()->peek(4);
    if (prefix.size() < 4)
        return Text::NeedMore;
    const quint32 bytes = qFromBigEndian<quint32>(prefix.constData());
    if (bytes != NullText) {
        if (bytes % 2 != 0)
            return Text::Broken;
        if (in.device()->bytesAvailable() - 4 < qint64(bytes))
            return Text::NeedMore;
    }
    in >> *text;
    return in.status() == QDataStream::Ok ? Text::Read : Text::Broken;
}

} // namespace

JetFrameParser::State JetFrameParser::feed(const QByteArray &bytes)
{
    if (m_state == State::Finished && !bytes.isEmpty())
        m_state = State::Broken; // nothing comes after the last frame
    if (m_state != State::Reading)
        return m_state;
    m_pending.append(bytes);

    QBuffer buffer(&m_pending);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(StreamVersion);
    if (!m_sawMagic) {
        if (m_pending.size() < 4)
            return m_state;
        quint32 magic = 0;
        in >> magic;
        if (magic != ResultMagic)
            return m_state = State::Broken;
        m_sawMagic = true;
    }
    qint64 consumed = buffer.pos();
    // A frame counts only once it has arrived whole; a part of one is read again with the rest.
    while (m_state == State::Reading && !buffer.atEnd()) {
        const Step step = readFrame(in);
        if (step == Step::NeedMore)
            break;
        if (step == Step::Broken)
            m_state = State::Broken;
        consumed = buffer.pos();
    }
    if (m_state == State::Finished && consumed < m_pending.size())
        m_state = State::Broken;
    buffer.close();
    m_pending.remove(0, consumed);
    return m_state;
}

JetFrameParser::Step JetFrameParser::readFrame(QDataStream &in)
{
    quint8 kind = 0;
    in >> kind;
    if (readPastEnd(in))
        return Step::NeedMore;
    switch (Frame(kind)) {
    case Frame::Table: {
        JetTable table;
        if (const Text text = readText(in, &table.name); text != Text::Read)
            return text == Text::NeedMore ? Step::NeedMore : Step::Broken;
        in >> table.lastAutoNumber;
        if (readPastEnd(in))
            return Step::NeedMore;
        // The tables come in the order they were asked for, each once.
        if (m_tables.size() >= m_layouts.size() || table.name != m_layouts[m_tables.size()].name)
            return Step::Broken;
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
        if (const Text text = readText(in, &error); text != Text::Read)
            return text == Text::NeedMore ? Step::NeedMore : Step::Broken;
        if (ok && m_tables.size() != m_layouts.size())
            return Step::Broken;
        m_ok = ok;
        m_error = error;
        m_state = State::Finished;
        return Step::Done;
    }
    }
    return Step::Broken;
}

JetFrameParser::Step JetFrameParser::readRow(QDataStream &in)
{
    if (m_tables.isEmpty())
        return Step::Broken;
    const QList<JetColumnLayout> &columns = m_layouts[m_tables.size() - 1].columns;
    qint32 width = 0;
    in >> width;
    if (readPastEnd(in))
        return Step::NeedMore;
    if (width != columns.size())
        return Step::Broken;
    QVariantList row;
    row.reserve(width);
    for (const JetColumnLayout &column : columns) {
        quint8 kind = 0;
        in >> kind;
        if (readPastEnd(in))
            return Step::NeedMore;
        if (kind == quint8(Cell::Null)) {
            row.append(QVariant());
        } else if (kind == quint8(Cell::Text) && column.type == JetColumnLayout::Type::Text) {
            QString text;
            if (const Text read = readText(in, &text); read != Text::Read)
                return read == Text::NeedMore ? Step::NeedMore : Step::Broken;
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
    m_tables.last().rows.append(row);
    ++m_rowCount;
    return Step::Done;
}

QList<JetTable> JetFrameParser::takeTables()
{
    return std::exchange(m_tables, {});
}

} // namespace vanteo
