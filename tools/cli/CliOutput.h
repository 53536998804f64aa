#pragma once

#include <QString>
#include <QStringList>

// What every subcommand writes: UTF-8 on stdout, one line on stderr for a failure.
namespace vanteo::cli {

void WriteOut(const QString &text);
// One line on stderr, "vanteo-cli: " before it; returns Failed so callers can `return Fail(...)`.
int Fail(const QString &line);
// A usage error: the message, then the command's usage.
int UsageError(const char *commandName, const QString &message);

} // namespace vanteo::cli
