#pragma once

#include <QStringList>

// The subcommands of vanteo-cli. Each takes the arguments after its own name and returns the exit
// status: 0 done, 1 done with something reported, 2 usage error or a file or server that cannot
// be opened, read or written.
namespace vanteo::cli {

enum ExitStatus { Done = 0, Reported = 1, Failed = 2 };

struct Command
{
    const char *name;
    // Usage lines in Chinese and English, printed by `help NAME` and on a usage error.
    const char *usage;
    int (*run)(const QStringList &arguments);
};

int RunConvert(const QStringList &arguments);
int RunImport(const QStringList &arguments);
int RunExport(const QStringList &arguments);
int RunPush(const QStringList &arguments);
int RunPull(const QStringList &arguments);
int RunCheck(const QStringList &arguments);
int RunStats(const QStringList &arguments);

} // namespace vanteo::cli
