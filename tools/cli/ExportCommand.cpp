/*
 * Runs the export subcommand: the arguments and the target file are checked before the register is
 * opened, then the open connection goes to ExportRegister.
 */
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliRegister.h"

#include "data/DatabaseConnection.h"
#include "exchange/RegisterExport.h"

#include <QDir>
#include <QFileInfo>

namespace vanteo::cli {

int RunExport(const QStringList &arguments)
{
    if (arguments.size() != 2 || arguments[0].startsWith(u'-') || arguments[1].startsWith(u'-'))
        return UsageError("export", QStringLiteral("需要一个登记册和一个文件名 / a register and a file name expected"));
    const QString shownFile = QDir::toNativeSeparators(arguments[1]);
    // An existing target is refused before the register is even opened.
    if (QFileInfo::exists(arguments[1]))
        return Fail(QStringLiteral("「%1」已经存在，不会覆盖 / the file exists and is not replaced").arg(shownFile));
    // The suffix is lower-cased first, so "list.XLSX" passes; a name with no suffix gives an empty
    // suffix and a usage error.
    const QString suffix = QFileInfo(arguments[1]).suffix().toLower();
    if (suffix != u"xls" && suffix != u"xlsx" && suffix != u"csv")
        return UsageError("export", QStringLiteral("文件名须以 .xls、.xlsx 或 .csv 结尾 / the file name must end in .xls, .xlsx or .csv"));

    // The connection stays open until the function returns, past ExportRegister.
    DatabaseConnection connection;
    if (!OpenRegisterArgument(arguments[0], connection))
        return Failed;
    QString error;
    if (!ExportRegister(connection, arguments[1], &error))
        return Fail(QStringLiteral("无法导出到「%1」：%2").arg(shownFile, error));
    WriteOut(QStringLiteral("已写入「%1」\n").arg(shownFile));
    return Done;
}

} // namespace vanteo::cli
