#include "legacy/JetReader.h"

#include "data/InstallLayout.h"
#include "legacy/JetReadProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace vanteo {

void JetReadControl::cancel()
{
    m_cancelled = true;
    Q_EMIT cancelRequested();
}

QString JetReaderProgram()
{
    const QString named = qEnvironmentVariable("VANTEO_JET_READER");
    if (!named.isEmpty())
        return named;
    return HelperProgram(QStringLiteral("vanteo-jet-reader"));
}

namespace {

// How a reading ended, when the reader's own last word does not say it.
enum class Stop { None, Cancelled, TimedOut, TooMuchOutput, Nonsense };

// One run of the reader program.
class ReaderRun
{
public:
    ReaderRun(const QList<JetTableLayout> &layouts, const JetReadOptions &options, qint64 fileSize)
        : m_parser(layouts), m_options(options), m_outputLimit(options.outputLimit(fileSize))
    {
    }

    // Runs the reader on path until it ends; false with error when it could not be started.
    bool run(const QString &path, const QByteArray &request, QString *error)
    {
        const QString program = JetReaderProgram();
        if (!QFileInfo(program).isExecutable()) {
            *error = QStringLiteral("找不到读取旧版数据库的程序「%1」，请重新安装本程序。").arg(QDir::toNativeSeparators(program));
            return false;
        }
        m_process.setProgram(program);
        m_process.setArguments({QFileInfo(path).absoluteFilePath()});
        m_process.setStandardErrorFile(QProcess::nullDevice());
        // Set between fork and exec, so the limits hold from the reader's first instruction on.
        // Only system calls here: nothing else is safe in that place.
        const rlim_t memory = rlim_t(m_options.memoryLimit);
        const rlim_t cpuSeconds = rlim_t(m_options.timeoutMs / 1000 + 10);
        m_process.setChildProcessModifier([memory, cpuSeconds] {
            const rlimit space{memory, memory};
            ::setrlimit(RLIMIT_AS, &space);
            const rlimit cpu{cpuSeconds, cpuSeconds + 10};
            ::setrlimit(RLIMIT_CPU, &cpu);
            const rlimit core{0, 0};
            ::setrlimit(RLIMIT_CORE, &core);
            // Should the program end first, the kernel ends the reader.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        });

        QEventLoop loop;
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, &loop, [this] { receive(); });
        QObject::connect(&m_process, &QProcess::finished, &loop, &QEventLoop::quit);
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, [this] { stop(Stop::TimedOut); });
        if (m_options.control) {
            QObject::connect(m_options.control, &JetReadControl::cancelRequested, &loop, [this] { stop(Stop::Cancelled); });
            if (m_options.control->isCancelled())
                return true;
        }

        m_process.start();
        if (!m_process.waitForStarted()) {
            *error = QStringLiteral("无法启动读取旧版数据库的程序「%1」（%2）。")
                         .arg(QDir::toNativeSeparators(program), m_process.errorString());
            return false;
        }
        m_process.write(request);
        m_process.closeWriteChannel();
        deadline.start(m_options.timeoutMs);
        if (m_process.state() != QProcess::NotRunning)
            loop.exec();
        receive(); // what was left in the pipe when the reader ended
        return true;
    }

    Stop stopped() const
    {
        if (m_options.control && m_options.control->isCancelled())
            return Stop::Cancelled;
        return m_stop;
    }
    const JetFrameParser &parser() const { return m_parser; }
    JetFrameParser &parser() { return m_parser; }
    bool endedNormally() const { return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0; }

private:
    void receive()
    {
        const QByteArray bytes = m_process.readAllStandardOutput();
        if (m_stop != Stop::None || bytes.isEmpty())
            return;
        m_received += bytes.size();
        if (m_received > m_outputLimit)
            return stop(Stop::TooMuchOutput);
        const qint64 before = m_parser.rowCount();
        if (m_parser.feed(bytes) == JetFrameParser::State::Broken)
            return stop(Stop::Nonsense);
        if (m_options.control && m_parser.rowCount() != before)
            Q_EMIT m_options.control->rowsRead(m_parser.rowCount());
    }

    void stop(Stop why)
    {
        if (m_stop == Stop::None)
            m_stop = why;
        m_process.kill();
    }

    QProcess m_process;
    JetFrameParser m_parser;
    const JetReadOptions &m_options;
    const qint64 m_outputLimit;
    qint64 m_received = 0;
    Stop m_stop = Stop::None;
};

} // namespace

bool ReadJetTables(const QString &path, const QList<JetTableLayout> &layouts, QList<JetTable> *tables, QString *error,
                   const JetReadOptions &options)
{
    const auto failWith = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    ReaderRun reader(layouts, options, QFileInfo(path).size());
    QString failure;
    if (!reader.run(path, EncodeJetRequest(layouts), &failure))
        return failWith(failure);
    switch (reader.stopped()) {
    case Stop::Cancelled:
        return failWith(QStringLiteral("转换已取消。"));
    case Stop::TimedOut:
        return failWith(JetDamagedText(QStringLiteral("读取超时")));
    case Stop::TooMuchOutput:
        return failWith(JetDamagedText(QStringLiteral("读出的数据远远超过文件本身的大小")));
    case Stop::Nonsense:
        return failWith(JetDamagedText(QStringLiteral("读取时出错")));
    case Stop::None:
        break;
    }
    const JetFrameParser &answer = reader.parser();
    if (!reader.endedNormally() || answer.state() != JetFrameParser::State::Finished)
        return failWith(JetDamagedText(QStringLiteral("读取时出错")));
    if (!answer.ok())
        return failWith(answer.error());
    *tables = reader.parser().takeTables();
    return true;
}

} // namespace vanteo
