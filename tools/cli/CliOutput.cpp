/*
 * Writes command output as UTF-8 to stdout and errors to stderr with a "vanteo-cli: " prefix. Both
 * error writers return Failed, so a command can return their result directly.
 */
#include "CliOutput.h"

#include "CliCommands.h"

#include <cstdio>

namespace vanteo::cli {

const Command *FindCommand(const QString &name);

void WriteOut(const QString &text)
{
    // No newline is added here; callers end their own text.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int Fail(const QString &line)
{
    const QByteArray bytes = (QStringLiteral("vanteo-cli: ") + line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    return Failed;
}

int UsageError(const char *commandName, const QString &message)
{
    QString text = QStringLiteral("vanteo-cli: ") + message + u'\n';
    // For an unknown command name only the message is printed, without usage lines.
    if (const Command *command = FindCommand(QString::fromLatin1(commandName)))
        text += QString::fromUtf8(command->usage);
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    return Failed;
}

} // namespace vanteo::cli
