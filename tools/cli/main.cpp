// vanteo-cli: the register from the command line, one subcommand per job. Each subcommand is a
// thin shell over the same libraries the program uses; none needs a display.
#include "CliCommands.h"
#include "CliOutput.h"

#include "BuildSettings.h"
#include "data/PrivateFiles.h"

#include <QCoreApplication>

#include <iterator>

namespace vanteo::cli {

namespace {

// Each entry holds the subcommand name, its UTF-8 usage text and the function that runs it; the
// order here is the order of the usage texts in the general help, and FindCommand returns the
// first name that matches.
const Command commands[] = {
    {"convert", "用法 / usage: vanteo-cli convert OLD.mdb NEW.mdb\n"
                "  把旧版程序的数据库转换为新格式的 NEW.mdb（NEW.mdb 不能已经存在）。\n"
                "  Converts an old program's register into a new register file, which must not exist yet.\n",
     RunConvert},
    {"import", "用法 / usage: vanteo-cli import REGISTER FILE [--dry-run] [--format text|csv]\n"
               "  把电子表格（.xls、.xlsx）或CSV文件（UTF-8或GBK）中的学员加入登记册：第一行是栏目标题；"
               "超长或学员编号重复的行被拒绝并列出原因，有拒绝时退出状态为 1；--dry-run 只报告，不写入。"
               "CSV格式时标准输出是被拒绝的行（行号,学员编号,原因），汇总行写在标准错误。\n"
               "  Adds the trainees of a spreadsheet or CSV file; refused rows are listed with their reason "
               "(exit 1); --dry-run reports without writing. With --format csv, stdout holds the refused rows "
               "and the summary goes to stderr.\n",
     RunImport},
    {"export", "用法 / usage: vanteo-cli export REGISTER FILE\n"
               "  把全部学员按编号顺序导出为 .xls、.xlsx 或 .csv（UTF-8）文件，第一行是学员列表的栏目标题；文件不能已经存在。\n"
               "  Writes the whole trainee table, with the list's titles first, as .xls, .xlsx or .csv; the file must not exist yet.\n",
     RunExport},
    {"push", "用法 / usage: vanteo-cli push REGISTER.mdb SERVER-REGISTER\n"
             "  把登记册文件复制成服务器上的一个新年级（学员连同编号、操作员），读回核对后才报告成功。\n"
             "  Copies a register file into a new intake on a server (trainees with their 编号, accounts),\n"
             "  read back and compared before success is reported. An existing intake is never replaced.\n",
     RunPush},
    {"pull", "用法 / usage: vanteo-cli pull SERVER-REGISTER REGISTER.mdb\n"
             "  把服务器上的年级复制成一个新的登记册文件，读回核对后才报告成功。\n"
             "  Copies an intake on a server into a new register file, read back and compared first.\n"
             "  An existing file is never replaced.\n",
     RunPull},
    {"check", "用法 / usage: vanteo-cli check REGISTER [--format text|csv]\n"
              "  检查每个学员的数据（身份证号、日期、考试阶段顺序、重复的身份证号和学员编号），每个问题一行；有问题时退出状态为 1。\n"
              "  Checks every trainee and reports each problem found, one per line; exit 1 when there is any.\n",
     RunCheck},
    {"stats", "用法 / usage: vanteo-cli stats REGISTER... [--format text|csv|json]\n"
              "  统计每个登记册（多个时再加合计）的人数、交费、各科预约合格人数和合格率，按车型、教练员、招生员和登记月份分组。\n"
              "  Counts and rates for each register named, and over all of them when more than one is named.\n",
     RunStats},
};

// Builds the general usage: the fixed header with the address form and exit statuses, then every
// command's usage in table order.
QString generalUsage()
{
    QString text = QStringLiteral(
        "用法 / usage: vanteo-cli SUBCOMMAND [ARGUMENTS]\n"
        "       vanteo-cli --version | --help | help SUBCOMMAND\n"
        "登记册（REGISTER）是登记册文件（*.mdb）或服务器上的年级："
        "postgresql://[user@]host[:port]/database?intake=NAME\n"
        "A REGISTER is a register file (*.mdb) or an intake on a server, written as above.\n"
        "退出状态 / exit status: 0 完成 done, 1 有问题报告 something reported, 2 用法或读写错误 usage or I/O error\n\n");
    for (const Command &command : commands)
        text += QString::fromUtf8(command.usage);
    return text;
}

} // namespace

// The comparison is exact and case-sensitive; the pointer returned is into the static table and
// lasts for the whole run, and an unknown name gives nullptr.
const Command *FindCommand(const QString &name)
{
    for (const Command &command : commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

} // namespace vanteo::cli

int main(int argc, char *argv[])
{
    using namespace vanteo::cli;
    // This is called first, before the application object exists and before any subcommand can
    // create a file.
    vanteo::MakeNewFilesPrivate();
    QCoreApplication application(argc, argv);
    // mid(1) drops the program name, so arguments holds only what the user typed.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // No arguments at all prints the usage on stdout but still returns Failed, unlike --help,
    // which returns Done.
    if (arguments.isEmpty()) {
        WriteOut(generalUsage());
        return Failed;
    }
    // Only the first argument is looked at for --version, --help and help; the rest stay in the
    // list for the subcommand.
    const QString first = arguments.takeFirst();
    if (first == u"--version") {
        WriteOut(QStringLiteral("vanteo-cli %1\n").arg(QString::fromLatin1(vanteo::build::Version)));
        return Done;
    }
    if (first == u"--help" || first == u"-h") {
        WriteOut(generalUsage());
        return Done;
    }
    // "help" with no name prints the general usage; an unknown name fails; any words after the
    // name are ignored.
    if (first == u"help") {
        if (arguments.isEmpty()) {
            WriteOut(generalUsage());
            return Done;
        }
        if (const Command *command = FindCommand(arguments.first())) {
            WriteOut(QString::fromUtf8(command->usage));
            return Done;
        }
        return Fail(QStringLiteral("没有这个子命令 / no such subcommand: %1").arg(arguments.first()));
    }
    // The subcommand gets the arguments that follow its name and its return value becomes the exit
    // status.
    if (const Command *command = FindCommand(first))
        return command->run(arguments);
    return Fail(QStringLiteral("没有这个子命令 / no such subcommand: %1（vanteo-cli --help）").arg(first));
}
