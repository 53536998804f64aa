/*
 * Runs the reader program as a child process through HelperRun and turns how it ended into either
 * the tables it sent or words for the operator. ReadJetTables writes the encoded layouts to the
 * reader's stdin and passes each piece of its stdout to a JetFrameParser. Progress goes out
 * through the optional JetReadControl. That control's cancel() sets a flag, which is checked
 * before and after the run, and also stops a run already under way through its signal.
 */
#include "legacy/JetReader.h"

#include "data/HelperRun.h"
#include "data/InstallLayout.h"
#include "legacy/JetReadProtocol.h"

#include <QDir>
#include <QFileInfo>

namespace vanteo {

void JetReadControl::cancel()
{
    // The flag is set before the signal is emitted. A reading that has not started yet sees the
    // flag at its first check and never starts the reader.
    m_cancelled = true;
    Q_EMIT cancelRequested();
}

QString JetReaderProgram()
{
    return HelperProgram(QStringLiteral("vanteo-jet-reader"), "VANTEO_JET_READER");
}

bool ReadJetTables(const QString &path, const QList<JetTableLayout> &layouts, QList<JetTable> *tables, QString *error,
                   const JetReadOptions &options)
{
    const auto failWith = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    const auto cancelled = [&] { return options.control && options.control->isCancelled(); };
    const QString cancelledText = QStringLiteral("转换已取消。");
    if (cancelled())
        return failWith(cancelledText);
    // The output limit grows with the file. With the defaults, a 1 MiB file may answer with at
    // most 4 MiB plus 8 × 1 MiB, which is 12 MiB.
    HelperRun reader(JetReaderProgram(), {options.timeoutMs, options.memoryLimit, options.outputLimit(QFileInfo(path).size())});
    if (options.control)
        QObject::connect(options.control, &JetReadControl::cancelRequested, &reader, &HelperRun::cancel);
    JetFrameParser answer(layouts);
    // rowsRead is emitted only for pieces that completed at least one row, not for every piece
    // received.
    const auto receive = [&](const QByteArray &bytes) {
        const qint64 before = answer.rowCount();
        if (answer.feed(bytes) == JetFrameParser::State::Broken)
            return false;
        if (options.control && answer.rowCount() != before)
            Q_EMIT options.control->rowsRead(answer.rowCount());
        return true;
    };
    const QString program = QDir::toNativeSeparators(reader.program());
    const HelperRun::Ending ending = reader.run({QFileInfo(path).absoluteFilePath()}, EncodeJetRequest(layouts), receive);
    // Cancellation is checked first, so a run cancelled just as it ended is reported as cancelled,
    // not as damage or success.
    if (cancelled() || ending == HelperRun::Ending::Cancelled)
        return failWith(cancelledText);
    switch (ending) {
    case HelperRun::Ending::Missing:
        return failWith(QStringLiteral("找不到读取旧版数据库的程序「%1」，请重新安装本程序。").arg(program));
    case HelperRun::Ending::NotStarted:
        return failWith(QStringLiteral("无法启动读取旧版数据库的程序「%1」（%2）。").arg(program, reader.startError()));
    case HelperRun::Ending::TimedOut:
        return failWith(JetDamagedText(QStringLiteral("读取超时")));
    case HelperRun::Ending::TooMuchOutput:
        return failWith(JetDamagedText(QStringLiteral("读出的数据远远超过文件本身的大小")));
    case HelperRun::Ending::Refused:
        return failWith(JetDamagedText(QStringLiteral("读取时出错")));
    case HelperRun::Ending::Cancelled:
    case HelperRun::Ending::Ended:
        break;
    }
    // A normal ending is not enough. The process must have exited cleanly and the answer must have
    // reached its End frame; anything else counts as damage.
    if (!reader.endedCleanly() || answer.state() != JetFrameParser::State::Finished)
        return failWith(JetDamagedText(QStringLiteral("读取时出错")));
    // The reader's own error text from its End frame reaches the operator as it stands.
    if (!answer.ok())
        return failWith(answer.error());
    *tables = answer.takeTables();
    return true;
}

} // namespace vanteo
