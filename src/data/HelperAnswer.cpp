/*
 * Parses a helper's answer as it arrives: feed() appends each piece to m_pending, checks the
 * leading magic number once, then calls the subclass's readFrame() for each frame until one needs
 * more bytes, and drops only the bytes of whole frames. readText() lets subclasses read strings
 * without trusting their claimed length. StartHelperAnswer() is the helper's side, setting the
 * same stream version and writing the magic first.
 */
#include "data/HelperAnswer.h"

#include <QBuffer>
#include <QtEndian>

namespace vanteo {

namespace {

// A serialized QString with no text at all (a null one).
constexpr quint32 NullText = 0xffffffffu;

} // namespace

QDataStream &StartHelperAnswer(QDataStream &out, quint32 magic)
{
    out.setVersion(HelperStreamVersion);
    return out << magic;
}

HelperAnswerParser::Step HelperAnswerParser::readText(QDataStream &in, QString *text)
{
    const QByteArray prefix = in.device()->peek(4);
    if (prefix.size() < 4)
        return Step::NeedMore;
    // A QString is serialized as a big-endian byte count followed by UTF-16 data, so an odd count
    // is never real; a count of 6 needs 10 bytes available, the 4 of the prefix plus 6.
    const quint32 bytes = qFromBigEndian<quint32>(prefix.constData());
    if (bytes != NullText) {
        if (bytes % 2 != 0)
            return Step::Broken;
        if (in.device()->bytesAvailable() - 4 < qint64(bytes))
            return Step::NeedMore;
    }
    in >> *text;
    return in.status() == QDataStream::Ok ? Step::Done : Step::Broken;
}

HelperAnswerParser::State HelperAnswerParser::feed(const QByteArray &bytes)
{
    // Finished and Broken are final: later pieces are not parsed.
    if (m_state == State::Finished && !bytes.isEmpty())
        m_state = State::Broken; // nothing comes after the last frame
    if (m_state != State::Reading)
        return m_state;
    m_pending.append(bytes);

    QBuffer buffer(&m_pending);
    buffer.open(QIODevice::ReadOnly);
    QDataStream in(&buffer);
    in.setVersion(HelperStreamVersion);
    if (!m_sawMagic) {
        if (m_pending.size() < 4)
            return m_state;
        quint32 magic = 0;
        in >> magic;
        if (magic != m_magic)
            return m_state = State::Broken;
        m_sawMagic = true;
    }
    // A frame that answers NeedMore stays in m_pending and is read again from its start with the
    // next piece.
    qint64 consumed = buffer.pos();
    while (m_state == State::Reading && !buffer.atEnd()) {
        const Step step = readFrame(in);
        if (step == Step::NeedMore)
            break;
        if (step == Step::Broken)
            m_state = State::Broken;
        else if (step == Step::Last)
            m_state = State::Finished;
        consumed = buffer.pos();
    }
    // Bytes after the last frame in the same piece also make the answer broken.
    if (m_state == State::Finished && consumed < m_pending.size())
        m_state = State::Broken;
    buffer.close();
    m_pending.remove(0, consumed);
    return m_state;
}

} // namespace vanteo
