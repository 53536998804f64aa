// vanteo-jet-reader FILE: reads the tables that the program asks for on stdin from an old
// register (Access 2000 / Jet 4) and answers with their rows on stdout, as the program expects
// them (legacy/JetReadProtocol.h). The program starts it for every old file it converts, with
// limits on its memory, its time and its output, so that a damaged file that makes libmdb crash,
// spin or run wild ends this process and never the program.
#include "legacy/JetReadProtocol.h"
#include "legacy/reader/JetTableReader.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

using namespace vanteo;

namespace {

// The layouts are a few hundred bytes; anything near this is not the program talking.
constexpr qint64 LargestRequest = 1 << 20;

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: vanteo-jet-reader FILE (started by vanteo: table layouts on stdin, rows on stdout)\n", stderr);
        return 2;
    }
    // libmdb prints what it does not like on stdout: the answer gets stdout's own descriptor and
    // stdout itself goes where stderr goes.
    const int answer = ::dup(STDOUT_FILENO);
    if (answer < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0)
        return 1;

    QFile request;
    if (!request.open(stdin, QIODevice::ReadOnly))
        return 1;
    QByteArray bytes;
    for (;;) {
        const QByteArray piece = request.read(LargestRequest + 1 - bytes.size());
        if (piece.isEmpty())
            break;
        bytes += piece;
        if (bytes.size() > LargestRequest)
            return 1;
    }
    QList<JetTableLayout> layouts;
    if (!DecodeJetRequest(bytes, &layouts))
        return 1;

    QFile out;
    if (!out.open(answer, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle))
        return 1;
    JetFrameWriter writer(&out);
    QString error;
    const bool read = ReadJetFile(QByteArray(argv[1]), layouts, writer, &error);
    const bool sent = writer.finish(read, error) && out.flush();
    return sent ? 0 : 1;
}
