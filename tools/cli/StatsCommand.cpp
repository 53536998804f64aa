/*
 * Runs the stats subcommand: each register named is opened and tallied, each tally is added into a
 * running total, and a 合计 entry follows when more than one register was named. All output is built
 * afterwards from StatisticsLines of each entry, so an open or read failure on any register exits
 * before anything is printed.
 */
#include "CliCommands.h"
#include "CliFormat.h"
#include "CliOutput.h"
#include "CliRegister.h"

#include "data/CsvText.h"
#include "data/DatabaseConnection.h"
#include "insight/Statistics.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>
#include <vector>

namespace vanteo::cli {

namespace {

// A count as a JSON number; a rate too, or null when it has no divisor.
QJsonValue jsonValue(const QString &value)
{
    // An empty value becomes null, a value with a dot a double and anything else an integer: "12"
    // gives 12, "0.75" gives 0.75, "" gives null.
    if (value.isEmpty())
        return QJsonValue::Null;
    if (value.contains(u'.'))
        return value.toDouble();
    return value.toLongLong();
}

} // namespace

int RunStats(const QStringList &arguments)
{
    QStringList registers = arguments;
    QString format = QStringLiteral("text");
    QString message;
    // The format option is taken out of the list, so any word left that starts with '-' is
    // reported below as unknown.
    if (!TakeFormatOption(registers, {QStringLiteral("text"), QStringLiteral("csv"), QStringLiteral("json")}, format, message))
        return UsageError("stats", message);
    if (registers.isEmpty())
        return UsageError("stats", QStringLiteral("需要至少一个登记册 / at least one register expected"));
    for (const QString &argument : registers) {
        if (argument.startsWith(u'-'))
            return UsageError("stats", QStringLiteral("不认识的选项「%1」 / unknown option").arg(argument));
    }

    // Every register is read before anything is written, so a failure leaves no half report.
    std::vector<std::pair<QString, StatisticsTally>> tallies;
    StatisticsTally total;
    for (const QString &argument : registers) {
        DatabaseConnection connection;
        if (!OpenRegisterArgument(argument, connection))
            return Failed;
        StatisticsTally tally;
        if (!TallyRegister(connection, tally))
            return Fail(QStringLiteral("无法读取登记册「%1」的学员 / cannot read the trainees").arg(QDir::toNativeSeparators(argument)));
        // The tally is added to the total before it is moved into the list, which leaves it empty.
        total.add(tally);
        tallies.emplace_back(argument, std::move(tally));
    }
    // With a single register there is no total entry; its own figures are the whole report.
    if (tallies.size() > 1)
        tallies.emplace_back(QStringLiteral("合计"), std::move(total));

    QString out;
    QJsonArray figures;
    if (format == u"csv")
        out += CsvRecord({QStringLiteral("登记册"), QStringLiteral("维度"), QStringLiteral("分组"), QStringLiteral("指标"), QStringLiteral("值")});
    // Text writes a heading per register, CSV one record per line carrying the register name, and
    // JSON only collects objects here.
    for (const auto &[name, tally] : tallies) {
        if (format == u"text")
            out += QStringLiteral("== %1 ==\n").arg(name);
        for (const StatisticsLine &line : StatisticsLines(tally)) {
            if (format == u"csv") {
                out += CsvRecord({name, line.dimension, line.group, line.measure, line.value});
            } else if (format == u"json") {
                figures.append(QJsonObject{{QStringLiteral("登记册"), name}, {QStringLiteral("维度"), line.dimension},
                                           {QStringLiteral("分组"), line.group}, {QStringLiteral("指标"), line.measure},
                                           {QStringLiteral("值"), jsonValue(line.value)}});
            } else {
                // A dimension D with group G prints as "D G"; with no group, D alone.
                const QString where = line.group.isEmpty() ? line.dimension : line.dimension + u' ' + line.group;
                out += QStringLiteral("%1\t%2\t%3\n").arg(where, line.measure, line.value);
            }
        }
    }
    // In JSON mode out is still empty here and becomes the one indented document.
    if (format == u"json")
        out = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("统计"), figures}}).toJson(QJsonDocument::Indented));
    WriteOut(out);
    return Done;
}

} // namespace vanteo::cli
