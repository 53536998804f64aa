#pragma once

// A shell script that the program starts in place of one of its helper programs while this object
// lives: the environment variable that names the helper (VANTEO_JET_READER, VANTEO_XLS_READER)
// points at the script. The script finds its own directory in $HERE; what the real helper is, the
// test puts in the environment itself.

#include <QFile>
#include <QTemporaryDir>

namespace vanteo::test {

class StandInProgram
{
public:
    StandInProgram(const char *variable, const QByteArray &body) : m_variable(variable), m_previous(qgetenv(variable))
    {
        const QString script = m_dir.filePath(QStringLiteral("helper.sh"));
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)
            || !file.write("#!/bin/sh\nHERE='" + QFile::encodeName(m_dir.path()) + "'\n" + body + "\n")) {
            qFatal("cannot write the stand-in %s", qPrintable(script));
        }
        file.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv(variable, QFile::encodeName(script));
    }
    ~StandInProgram() { qputenv(m_variable, m_previous); }
    StandInProgram(const StandInProgram &) = delete;
    StandInProgram &operator=(const StandInProgram &) = delete;

    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    const char *m_variable;
    QByteArray m_previous;
    QTemporaryDir m_dir;
};

} // namespace vanteo::test
