/*
 * Runs one helper process and waits for it inside a local event loop. run() sets the kernel limits
 * in the child, writes stdin, and loops until the process finishes. Each output piece goes through
 * receive(), which counts it against the output limit before handing it to the receiver. stop()
 * records the first reason and kills the process, and the process's end quits the loop. m_stopped
 * is never cleared, so once stopped, later calls to run() return the recorded ending at once.
 */
#include "data/HelperRun.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace vanteo {

HelperRun::HelperRun(const QString &program, const HelperLimits &limits) : m_program(program), m_limits(limits) {}

void HelperRun::cancel()
{
    stop(Ending::Cancelled);
}

bool HelperRun::endedCleanly() const
{
    // A helper killed by stop() never counts as clean, whatever its exit status.
    return m_ending == Ending::Ended && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

HelperRun::Ending HelperRun::run(const QStringList &arguments, const QByteArray &input, const Receiver &receiver)
{
    if (m_stopped)
        return m_ending;
    if (!QFileInfo(m_program).isExecutable())
        return Ending::Missing;
    m_receive = receiver;
    m_process.setProgram(m_program);
    m_process.setArguments(arguments);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    // Only system calls here, between fork and exec: nothing else is safe in that place.
    const rlim_t space = rlim_t(m_limits.addressSpace);
    // The CPU limit is the timeout plus 10 seconds: 60000 ms gives a soft limit of 70 s and a hard
    // limit of 80 s, a backstop should the timer never fire.
    const rlim_t cpuSeconds = rlim_t(m_limits.timeoutMs / 1000 + 10);
    m_process.setChildProcessModifier([space, cpuSeconds] {
        const rlimit addressSpace{space, space};
        ::setrlimit(RLIMIT_AS, &addressSpace);
        const rlimit cpu{cpuSeconds, cpuSeconds + 10};
        ::setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core{0, 0};
        ::setrlimit(RLIMIT_CORE, &core);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    });

    QEventLoop loop;
    connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [this] { receive(); });
    connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, &loop, [this] { stop(Ending::TimedOut); });

    m_process.start();
    if (!m_process.waitForStarted())
        return Ending::NotStarted;
    m_process.write(input);
    // Closing stdin tells the helper its input is complete.
    m_process.closeWriteChannel();
    deadline.start(m_limits.timeoutMs);
    // The loop quits only on finished, so it is not entered for a helper that is no longer
    // running.
    if (m_process.state() != QProcess::NotRunning)
        loop.exec();
    receive(); // what was left in the pipe when the helper ended
    return m_ending;
}

void HelperRun::receive()
{
    const QByteArray bytes = m_process.readAllStandardOutput();
    if (m_stopped || bytes.isEmpty())
        return;
    // The piece is counted before the receiver sees it, so a piece that crosses the limit is never
    // delivered.
    m_received += bytes.size();
    if (m_received > m_limits.output)
        return stop(Ending::TooMuchOutput);
    if (!m_receive(bytes))
        return stop(Ending::Refused);
}

void HelperRun::stop(Ending why)
{
    // The first reason wins: a timeout after cancel() still ends as Cancelled.
    if (m_stopped)
        return;
    m_stopped = true;
    m_ending = why;
    if (m_process.state() != QProcess::NotRunning)
        m_process.kill(); // its end ends the run's loop
}

} // namespace vanteo
