// Exports the trainee list of a register of N trainees (and of N/10, to show the cost grows in
// step with the rows) to .xls and .xlsx from the list's real cells, best of 3 each. When
// LibreOffice's soffice is on the PATH it also converts a CSV of the same rows, with a private
// profile, and its start-up (the time to convert a one-row CSV) is taken off its time.
//
//   bench_export [N] [--rounds R] [--xls-only]   (--xls-only: just the .xls exports, for a large N)
#include "RegisterGenerator.h"
#include "data/CsvText.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "exchange/ListExport.h"
#include "lists/RecordListModel.h"
#include "register/StudentList.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <limits>

using namespace vanteo;

namespace {

double bestMs(int rounds, const std::function<bool()> &action)
{
    double best = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        if (!action())
            return -1;
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

// The trainee list of a generated register, filled as the program fills it.
struct ListOfRegister
{
    ListOfRegister(const QString &file, int count)
    {
        ok = bench::GenerateRegister(file, count) && connection.open(file)
            && records.open(QStringLiteral("学员管理"), RecordSet::Source::Table);
        ShowStudentRows(records, model, {});
        records.close();
    }
    DatabaseConnection connection;
    RecordSet records{connection};
    RecordListModel model{StudentColumnTitles()};
    bool ok = false;
};

bool writeCsv(const RecordListModel &list, const QString &path, int rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream stream(&file);
    stream << CsvRecord(list.titles());
    QStringList fields;
    for (int r = 0; r < rows; ++r) {
        fields.clear();
        for (int c = 0; c < list.columnCount(); ++c)
            fields << list.cellText(r, c);
        stream << CsvRecord(fields);
    }
    stream.flush();
    return file.error() == QFile::NoError;
}

QString figure(double ms)
{
    return QString::number(ms, 'f', 0) + QStringLiteral(" ms");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int count = 100000;
    int rounds = 3;
    bool xlsOnly = false;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == u"--xls-only")
            xlsOnly = true;
        else if (args[i] == u"--rounds")
            rounds = std::max(1, args.value(++i).toInt());
        else if (!args[i].startsWith(u'-'))
            count = args[i].toInt();
    }
    QTextStream out(stdout);
    QTemporaryDir dir;

    ListOfRegister tenth(dir.filePath(QStringLiteral("tenth.mdb")), std::max(1, count / 10));
    ListOfRegister whole(dir.filePath(QStringLiteral("whole.mdb")), count);
    if (!tenth.ok || !whole.ok) {
        out << "cannot generate the registers" << Qt::endl;
        return 1;
    }
    const auto exportMs = [&](const RecordListModel &list, const QString &suffix) {
        const QString path = dir.filePath(QStringLiteral("export.") + suffix);
        return bestMs(rounds, [&] { return ExportList(list, path, nullptr); });
    };

    double xlsMs = 0;
    const QStringList suffixes = xlsOnly ? QStringList{QStringLiteral("xls")} : QStringList{QStringLiteral("xls"), QStringLiteral("xlsx")};
    for (const QString &suffix : suffixes) {
        const double small = exportMs(tenth.model, suffix);
        const double large = exportMs(whole.model, suffix);
        if (small < 0 || large < 0) {
            out << "." << suffix << " export failed" << Qt::endl;
            return 1;
        }
        if (suffix == u"xls")
            xlsMs = large;
        out << "." << suffix << ": " << count << " rows " << figure(large) << ", " << tenth.model.rowCount() << " rows "
            << figure(small) << " (" << QString::number(large / std::max(small, 0.001), 'f', 1)
            << " times, budget 10.5 for .xls)" << Qt::endl;
    }

    if (xlsOnly)
        return 0;
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        out << "soffice not found: no comparison with LibreOffice" << Qt::endl;
        return 0;
    }
    const QString csv = dir.filePath(QStringLiteral("list.csv"));
    const QString trivial = dir.filePath(QStringLiteral("one.csv"));
    if (!writeCsv(whole.model, csv, whole.model.rowCount()) || !writeCsv(whole.model, trivial, 1)) {
        out << "cannot write the CSV files" << Qt::endl;
        return 1;
    }
    // A profile of its own, so that the user's settings and a running instance stay out of it.
    const QString profile = QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString();
    const QString converted = dir.filePath(QStringLiteral("converted"));
    QDir().mkpath(converted);
    const auto convert = [&](const QString &source) {
        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start(soffice, {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                                QStringLiteral("--convert-to"), QStringLiteral("xls"), QStringLiteral("--outdir"), converted,
                                source});
        return process.waitForFinished(-1) && process.exitCode() == 0;
    };
    convert(trivial);  // the first start writes the profile
    const double startUp = bestMs(rounds, [&] { return convert(trivial); });
    const double theirs = bestMs(rounds, [&] { return convert(csv); });
    if (startUp < 0 || theirs < 0) {
        out << "soffice --convert-to xls failed" << Qt::endl;
        return 0;
    }
    const double work = std::max(theirs - startUp, 0.0);
    out << "LibreOffice CSV -> .xls: " << figure(theirs) << ", of which start-up " << figure(startUp) << "; the work "
        << figure(work) << " is " << QString::number(work / std::max(xlsMs, 0.001), 'f', 1)
        << " times our .xls export (budget 10)" << Qt::endl;
    return 0;
}
