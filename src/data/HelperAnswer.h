#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QString>

namespace vanteo {

// How a helper program (see HelperRun) answers on its stdout: a number that says which answer it
// is, then frames in a QDataStream of this version. The program takes the answer in pieces of any
// size, reads each frame only once it has arrived whole, and trusts nothing it receives: the
// helper parses a file from outside and may have been led astray.
inline constexpr auto HelperStreamVersion = QDataStream::Qt_6_4;

// The helper's side: a stream onto its stdout that starts with the answer's number.
QDataStream &StartHelperAnswer(QDataStream &out, quint32 magic);

// The program's side. A subclass reads its own kinds of frame.
class HelperAnswerParser
{
public:
    enum class State {
        Reading,  // waiting for more
        Finished, // the last frame arrived
        Broken    // output that no helper of ours writes
    };

    explicit HelperAnswerParser(quint32 magic) : m_magic(magic) {}
    virtual ~HelperAnswerParser() = default;
    HelperAnswerParser(const HelperAnswerParser &) = delete;
    HelperAnswerParser &operator=(const HelperAnswerParser &) = delete;

    State feed(const QByteArray &bytes);
    State state() const { return m_state; }

protected:
    enum class Step {
        Done,     // a frame was read
        Last,     // the last frame was read: nothing may follow it
        NeedMore, // the frame has not arrived whole; it is read again with the rest
        Broken
    };
    virtual Step readFrame(QDataStream &in) = 0;

    // True when a read ran past what has arrived.
    static bool readPastEnd(const QDataStream &in) { return in.status() == QDataStream::ReadPastEnd; }
    // Reads a text whose claimed length is checked against what has arrived before anything is
    // allocated for it (QDataStream would allocate whatever a text claims).
    static Step readText(QDataStream &in, QString *text);

private:
    const quint32 m_magic;
    QByteArray m_pending; // received, not yet a whole frame
    bool m_sawMagic = false;
    State m_state = State::Reading;
};

} // namespace vanteo
