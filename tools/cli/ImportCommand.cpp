/*
 * Runs the import subcommand in a fixed order: the file is read first, so an unreadable file fails
 * before the register is touched; then the register is opened and the import planned against it;
 * only then is it written, unless --dry-run was given or no row was accepted. The summary and the
 * refused rows are printed last, and the exit status tells whether any row was refused.
 */
#include "CliCommands.h"
#include "CliFormat.h"
#include "CliOutput.h"
#include "CliRegister.h"

#include "data/CsvText.h"
#include "data/DatabaseConnection.h"
#include "exchange/TraineeImport.h"

#include <QDir>
#include <QElapsedTimer>

#include <cstdio>

namespace vanteo::cli {

namespace {

// The summary goes beside the refusals; in CSV it goes to stderr so that stdout stays one table.
void writeSummary(const TraineeImport &import, bool toStandardError)
{
    // Counts come from the import after planning, so a dry run reports the same figures a real run
    // would.
    QString text = QStringLiteral("导入 %1 行，拒绝 %2 行\n").arg(import.acceptedCount()).arg(import.refusals().size());
    if (const QStringList ignored = import.ignoredTitles(); !ignored.isEmpty())
        text += QStringLiteral("忽略的栏目：%1\n").arg(ignored.join(QStringLiteral("、")));
    if (const QStringList leftOut = import.leftOutSheets(); !leftOut.isEmpty())
        text += QStringLiteral("忽略的工作表（栏目与第一张工作表不同）：%1\n").arg(leftOut.join(QStringLiteral("、")));
    if (!toStandardError) {
        WriteOut(text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    // WriteOut goes to stdout, so the stderr case writes the UTF-8 bytes itself.
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

} // namespace

int RunImport(const QStringList &arguments)
{
    QStringList rest = arguments;
    QString format = QStringLiteral("text");
    QString message;
    // format is preset to text before the call.
    if (!TakeFormatOption(rest, {QStringLiteral("text"), QStringLiteral("csv")}, format, message))
        return UsageError("import", message);
    // removeAll takes away every copy of the flag, so a repeated --dry-run is accepted and is not
    // counted as one of the two names below.
    const bool dryRun = rest.removeAll(QStringLiteral("--dry-run")) > 0;
    if (rest.size() != 2 || rest[0].startsWith(u'-') || rest[1].startsWith(u'-'))
        return UsageError("import", QStringLiteral("需要一个登记册和一个文件 / a register and a file expected"));

    const QString shownFile = QDir::toNativeSeparators(rest[1]);
    TraineeImport import;
    if (!import.read(rest[1], &message))
        return Fail(QStringLiteral("无法导入「%1」：%2").arg(shownFile, message));
    DatabaseConnection connection;
    if (!OpenRegisterArgument(rest[0], connection))
        return Failed;
    if (!import.plan(connection, &message))
        return Fail(QStringLiteral("「%1」：%2").arg(QDir::toNativeSeparators(rest[0]), message));
    // With nothing accepted there is nothing to write, so the register is not waited on at all.
    if (!dryRun && import.acceptedCount() > 0) {
        // Another desk's save or import goes first; waiting for it has a limit all the same.
        constexpr qint64 LongestWaitMilliseconds = 10 * 60 * 1000;
        QElapsedTimer waited;
        // Progress reports other than WaitingForOtherWriter always continue. The timer starts at
        // the first waiting report and is never restarted, so the limit covers all waiting
        // together: a first wait at time T lets waiting go on until T plus 600000 ms, and
        // returning false then makes write stop.
        const WorkProgress waitLimit = [&waited](qint64 done, qint64) {
            if (done != WaitingForOtherWriter)
                return true;
            if (!waited.isValid())
                waited.start();
            return waited.elapsed() < LongestWaitMilliseconds;
        };
        const TraineeImport::Outcome outcome = import.write(connection, waitLimit, &message);
        // A stop by the wait limit replaces whatever message write gave with the fixed ten-minute
        // one.
        if (outcome == TraineeImport::Outcome::Stopped)
            message = QStringLiteral("登记册一直被其他程序写入，等了 10 分钟仍未轮到，没有导入任何学员。");
        if (outcome != TraineeImport::Outcome::Written)
            return Fail(QStringLiteral("「%1」：%2").arg(QDir::toNativeSeparators(rest[0]), message));
    }

    const bool csv = format == u"csv";
    writeSummary(import, csv);
    QString out;
    if (csv)
        out += CsvRecord({QStringLiteral("行号"), QStringLiteral("学员编号"), QStringLiteral("原因")});
    for (const TraineeImport::Refusal &refusal : import.refusals()) {
        if (csv)
            out += CsvRecord({QString::number(refusal.sheetRow), refusal.number, refusal.reason});
        else
            out += QStringLiteral("%1，学员编号“%2”：%3\n").arg(RefusalPlace(refusal), refusal.number, refusal.reason);
    }
    WriteOut(out);
    // Refused rows give Reported even on a dry run or when others were written.
    return import.refusals().isEmpty() ? Done : Reported;
}

} // namespace vanteo::cli
