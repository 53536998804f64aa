// A desk adding expenses to a register's ledger as fast as it can, each under the balance rule:
// ledger_desk REGISTER COUNT AMOUNT. Prints how many were taken, refused for the balance, and
// refused otherwise; the concurrency test runs several at once.
#include "ledger/EntryStore.h"

#include <QCoreApplication>
#include <QTextStream>

using namespace vanteo;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    const std::unique_ptr<EntryStore> store = EntryStore::forRegister(arguments[1]);
    const int count = arguments[2].toInt();
    const float amount = arguments[3].toFloat();
    int taken = 0, uncovered = 0, other = 0;
    for (int i = 0; i < count; ++i) {
        StoredEntry stored;
        switch (store->add(LedgerSide::Expense(), {QStringLiteral("油费"), amount, QString::number(i), QString()},
                           EntryStore::Rule::MustCover, &stored)) {
        case EntryStore::Outcome::Done: ++taken; break;
        case EntryStore::Outcome::NotCovered: ++uncovered; break;
        default: ++other; break;
        }
    }
    QTextStream(stdout) << taken << ' ' << uncovered << ' ' << other << '\n';
    return 0;
}
