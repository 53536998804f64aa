#pragma once

// What every fuzz target shares: an application object for the classes that want one, a private
// directory for targets that read files, and a check that stops the run loudly.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vanteo::fuzz {

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "vanteo-fuzz";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// A directory of this run, removed when the process ends.
inline const QTemporaryDir &ScratchDirectory()
{
    static const QTemporaryDir dir;
    return dir;
}

inline QString WriteScratchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = ScratchDirectory().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::abort();
    }
    return path;
}

inline QByteArray Bytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A property that must hold whatever the input: libFuzzer keeps the input that broke it.
#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

} // namespace vanteo::fuzz
