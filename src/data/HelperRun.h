#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>

#include <functional>

namespace vanteo {

// What a helper program may use. The address space and CPU time are set by the kernel between
// fork and exec, so they hold from the helper's first instruction on.
struct HelperLimits
{
    int timeoutMs = 60 * 1000;
    qint64 addressSpace = qint64(512) << 20;
    qint64 output = qint64(4) << 20;
};

// One run of a helper program that parses a file from outside (libmdb, libfreexl trust the
// files they read): whatever a damaged or crafted file makes the helper do — crash, spin, say far
// too much — ends the helper, never the program. The helper is started afresh for every file,
// with the limits above, no core file, and is ended by the kernel should the program end first.
// Events are processed while it runs, so windows stay responsive and cancel() can stop it.
class HelperRun : public QObject
{
    Q_OBJECT

public:
    enum class Ending {
        Ended,         // by itself; endedCleanly() tells whether with status 0
        Missing,       // no program to start at that path
        NotStarted,    // startError() says why
        Cancelled,     // cancel() was called
        TimedOut,      // still running after timeoutMs
        TooMuchOutput, // said more than the output limit
        Refused,       // the receiver refused what it said
    };
    // Takes the helper's output in pieces as it arrives; false for output no helper of ours writes.
    using Receiver = std::function<bool(const QByteArray &piece)>;

    HelperRun(const QString &program, const HelperLimits &limits);

    // Runs the program with arguments and input on its stdin until it ends or is stopped.
    Ending run(const QStringList &arguments, const QByteArray &input, const Receiver &receiver);
    bool endedCleanly() const;
    QString startError() const { return m_process.errorString(); }
    const QString &program() const { return m_program; }

public Q_SLOTS:
    // Ends the run under way; a run not started yet does not start.
    void cancel();

private:
    void receive();
    void stop(Ending why);

    const QString m_program;
    const HelperLimits m_limits;
    QProcess m_process;
    Receiver m_receive;
    qint64 m_received = 0;
    Ending m_ending = Ending::Ended;
    bool m_stopped = false;
};

} // namespace vanteo
