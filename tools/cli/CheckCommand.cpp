/*
 * Runs the check subcommand. It strips an optional --format of text or csv, expects exactly one
 * register argument and opens it, then runs the trainee checks as of today's date. Each problem
 * found is printed to standard output, as a CSV table or as one text line per problem. The exit
 * status is Done when nothing is found, Reported when problems were listed, and Failed on a usage
 * error or when the register cannot be opened or read.
 */
#include "CliCommands.h"
#include "CliFormat.h"
#include "CliOutput.h"
#include "CliRegister.h"

#include "data/CsvText.h"
#include "data/DatabaseConnection.h"
#include "data/TraineeColumns.h"
#include "insight/TraineeChecks.h"

#include <QDate>
#include <QDir>

namespace vanteo::cli {

int RunCheck(const QStringList &arguments)
{
    QStringList rest = arguments;
    QString format = QStringLiteral("text");
    QString message;
    if (!TakeFormatOption(rest, {QStringLiteral("text"), QStringLiteral("csv")}, format, message))
        return UsageError("check", message);
    // An argument starting with '-' is refused here, so an unknown option is never opened as a
    // register path.
    if (rest.size() != 1 || rest[0].startsWith(u'-'))
        return UsageError("check", QStringLiteral("需要一个登记册 / one register expected"));

    DatabaseConnection connection;
    if (!OpenRegisterArgument(rest[0], connection))
        return Failed;
    bool read = false;
    const QList<RegisterProblem> problems = CheckRegister(connection, QDate::currentDate(), &read);
    // CheckRegister reports through read whether the trainees could be loaded, so an unreadable
    // register fails instead of passing with zero problems.
    if (!read)
        return Fail(QStringLiteral("无法读取登记册「%1」的学员 / cannot read the trainees").arg(QDir::toNativeSeparators(rest[0])));

    const QList<TraineeColumn> &columns = TraineeColumns();
    QString out;
    if (format == u"csv") {
        // The CSV form writes a header row first, even when the problem list is empty.
        out += CsvRecord({QStringLiteral("编号"), QStringLiteral("学员编号"), QStringLiteral("姓名"), QStringLiteral("栏目"),
                          QStringLiteral("问题"), QStringLiteral("说明")});
        for (const RegisterProblem &found : problems)
            out += CsvRecord({QString::number(found.recordId), found.traineeNumber, found.name,
                              columns[found.problem.column].name, ProblemCodeText(found.problem.code),
                              found.problem.explanation});
    } else {
        for (const RegisterProblem &found : problems)
            out += QStringLiteral("编号 %1（%2 %3）%4：%5，%6\n")
                       .arg(found.recordId)
                       .arg(found.traineeNumber, found.name, columns[found.problem.column].name,
                            ProblemCodeText(found.problem.code), found.problem.explanation);
        // Only the text form ends with a summary line, so CSV output stays a plain table.
        out += problems.isEmpty() ? QStringLiteral("没有发现问题 / no problems found\n")
                                  : QStringLiteral("共 %1 个问题 / %1 problems\n").arg(problems.size());
    }
    WriteOut(out);
    return problems.isEmpty() ? Done : Reported;
}

} // namespace vanteo::cli
