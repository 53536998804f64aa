/*
 * Runs the convert subcommand: the old register and the new file go to ConvertLegacyRegister, and
 * on success the trainee and account row counts from its report are printed with the path written.
 */
#include "CliCommands.h"
#include "CliOutput.h"

#include "legacy/LegacyConverter.h"

#include <QDir>

namespace vanteo::cli {

int RunConvert(const QStringList &arguments)
{
    // Any argument beginning with '-' is a usage error, so a file name starting with '-' cannot be
    // given here.
    if (arguments.size() != 2 || arguments[0].startsWith(u'-') || arguments[1].startsWith(u'-'))
        return UsageError("convert", QStringLiteral("需要两个文件名 / two file names expected"));
    QString error;
    LegacyConversion report;
    if (!ConvertLegacyRegister(arguments[0], arguments[1], &error, &report))
        return Fail(QStringLiteral("无法转换「%1」：%2").arg(QDir::toNativeSeparators(arguments[0]), error));
    WriteOut(QStringLiteral("学员管理: %1 行\nmanager: %2 行\n已写入「%3」\n")
                 .arg(report.trainees)
                 .arg(report.accounts)
                 .arg(QDir::toNativeSeparators(arguments[1])));
    return Done;
}

} // namespace vanteo::cli
