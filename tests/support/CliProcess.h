#pragma once

// Runs the built vanteo-cli as scripts do: its path comes from VANTEO_CLI, which CTest sets.

#include <QProcess>
#include <QStringList>

namespace vanteo::test {

struct CliRun
{
    // -1 when the program did not finish normally within two minutes.
    int exitCode = -1;
    QString out;
    QString err;
};

inline CliRun RunCli(const QStringList &arguments, const QString &workingDirectory = {})
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(qEnvironmentVariable("VANTEO_CLI"), arguments);
    CliRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace vanteo::test
