/*
 * Reads an .xls workbook by running a separate helper program on it and parsing what the helper
 * sends back into SheetRows. The helper runs under the time, memory and output limits of
 * XlsReadOptions, with the output limit derived from the file's size. Output is fed to
 * XlsAnswerParser as it arrives. rows is replaced only when the helper ended cleanly, the answer
 * finished and nothing was refused.
 */
#include "exchange/XlsFileReader.h"

#include "data/HelperRun.h"
#include "data/InstallLayout.h"
#include "exchange/SheetRows.h"
#include "exchange/XlsReadProtocol.h"

#include <QDir>
#include <QFileInfo>

namespace vanteo {

namespace {

// A workbook the reader could not get through: the operator's words, with what went wrong.
QString unreadableText(const QString &detail)
{
    return QStringLiteral("文件可能已损坏，无法读取这个Excel 97-2003工作簿（%1）。").arg(detail);
}

} // namespace

QString XlsReaderProgram()
{
    return HelperProgram(QStringLiteral("vanteo-xls-reader"), "VANTEO_XLS_READER");
}

bool ReadXls(const QString &path, SheetRows &rows, QString *error, const XlsReadOptions &options)
{
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    const QFileInfo file(path);
    HelperRun reader(XlsReaderProgram(), {options.timeoutMs, options.memoryLimit, options.outputLimit(file.size())});
    SheetRows received;
    XlsAnswerParser answer(received);
    // The result tells HelperRun whether the answer can still be parsed. A Broken state gives
    // false.
    const auto receive = [&answer](const QByteArray &bytes) { return answer.feed(bytes) != XlsAnswerParser::State::Broken; };
    const QString program = QDir::toNativeSeparators(reader.program());
    switch (reader.run({file.absoluteFilePath()}, {}, receive)) {
    case HelperRun::Ending::Missing:
        return fail(QStringLiteral("找不到读取Excel 97-2003工作簿的程序「%1」，请重新安装本程序。").arg(program));
    case HelperRun::Ending::NotStarted:
        return fail(QStringLiteral("无法启动读取Excel 97-2003工作簿的程序「%1」（%2）。").arg(program, reader.startError()));
    case HelperRun::Ending::TimedOut:
        return fail(unreadableText(QStringLiteral("读取超时")));
    case HelperRun::Ending::TooMuchOutput:
        return fail(unreadableText(QStringLiteral("读出的数据远远超过文件本身的大小")));
    case HelperRun::Ending::Cancelled:
    case HelperRun::Ending::Refused:
        return fail(unreadableText(QStringLiteral("读取时出错")));
    case HelperRun::Ending::Ended:
        break;
    }
    // A clean exit is not enough: an answer that stopped short of Finished also counts as
    // unreadable.
    if (!reader.endedCleanly() || answer.state() != XlsAnswerParser::State::Finished)
        return fail(unreadableText(QStringLiteral("读取时出错")));
    // The helper read the file but declined it, and XlsRefusalText words the reason.
    if (answer.refusal() != XlsRefusal::None)
        return fail(XlsRefusalText(answer.refusal()));
    // Only now do the received rows reach the caller, so every failure above leaves rows as it
    // was.
    rows = std::move(received);
    return true;
}

} // namespace vanteo
