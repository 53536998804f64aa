// vanteo-generate N FILE: writes a register file with N realistic trainees.
#include "RegisterGenerator.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    bool ok = false;
    const int count = args.value(1).toInt(&ok);
    QTextStream err(stderr);
    // Anything but exactly two arguments, a count that is not a whole number, or a negative count
    // prints the usage and exits with 2; a count of zero is accepted.
    if (args.size() != 3 || !ok || count < 0) {
        err << "usage: vanteo-generate N FILE.mdb\n";
        return 2;
    }
    // A failed write exits with 1, so a caller can tell it apart from a bad command line (2).
    if (!vanteo::bench::GenerateRegister(args[2], count)) {
        err << "cannot write " << args[2] << " (it must not exist yet)\n";
        return 1;
    }
    return 0;
}
