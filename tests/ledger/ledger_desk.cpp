// A desk working on a register's ledger in a process of its own; the store tests race several.
//
// ledger_desk REGISTER COUNT AMOUNT: adds COUNT expenses of AMOUNT as fast as it can, each under
// the balance rule, and prints how many were taken, refused for the balance, and refused
// otherwise.
//
// ledger_desk first-use DIR DESK: for each line "N WHAT OPENER DELAY" read from stdin, meets the
// ledger of DIR/N/a.mdb (run directory DIR/N) for the first time. WHAT is "entries" or "types".
// The desk numbered OPENER waits DELAY ms, then opens it as the ledger page does, reading the
// income entries or the income types (which makes a missing file); the other desk adds at once
// the income entry "桌DESK-N" or a type. Prints "N SAVED MS": SAVED 1 when the add was reported
// saved, MS how long the desk's work took.
#include "ledger/EntryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

using namespace vanteo;

namespace {

int addExpenses(const QStringList &arguments)
{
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

int meetFirstUse(const QString &dir, int desk)
{
    const LedgerSide &income = LedgerSide::Income();
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(u' ');
        if (words.size() != 4)
            return 2;
        const int trial = words[0].toInt();
        const bool types = words[1] == u"types";
        const bool opens = words[2].toInt() == desk;
        const QString runDir = QDir(dir).filePath(QString::number(trial));
        QDir().mkpath(runDir);
        qputenv("VANTEO_RUN_DIR", QFile::encodeName(runDir));
        const std::unique_ptr<EntryStore> store = EntryStore::forRegister(QDir(runDir).filePath(QStringLiteral("a.mdb")));
        if (opens)
            QThread::msleep(static_cast<unsigned long>(words[3].toInt()));
        QElapsedTimer clock;
        clock.start();
        bool saved = false;
        if (opens && types) {
            store->typeNames(income);
        } else if (opens) {
            store->read(income);
        } else if (types) {
            store->typeNames(income);
            saved = store->appendType(income);
        } else {
            StoredEntry stored;
            saved = store->add(income, {QStringLiteral("其他"), 1.0f, QString(), QStringLiteral("桌%1-%2").arg(desk).arg(trial)},
                               EntryStore::Rule::None, &stored)
                    == EntryStore::Outcome::Done;
        }
        std::printf("%d %d %lld\n", trial, int(saved), static_cast<long long>(clock.elapsed()));
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == u"first-use")
        return meetFirstUse(arguments[2], arguments[3].toInt());
    if (arguments.size() == 4)
        return addExpenses(arguments);
    return 2;
}
