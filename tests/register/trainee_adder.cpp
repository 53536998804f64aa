// One desk adding trainees, for the race tests: opens the register, says "ready", waits for a
// line on its input so that every desk starts at once, then adds and prints one line per add:
// "added <学员编号>", "exists" or "failed <error>".
//   trainee_adder REGISTER same NUMBER        one trainee with that number
//   trainee_adder REGISTER from FIRST COUNT   COUNT trainees numbered FIRST, FIRST + 1, ...
//   trainee_adder REGISTER shuffled SEED COUNT the numbers 1 to COUNT in an order the seed gives
//   trainee_adder REGISTER proposed COUNT     COUNT trainees, each taking the number the form proposes
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "register/StudentNumber.h"
#include "register/TraineeWrites.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>
#include <vector>
#include <iostream>
#include <string>

using namespace vanteo;

namespace {

void report(const TraineeWriteOutcome &outcome)
{
    switch (outcome.kind) {
    case TraineeWriteOutcome::Kind::Done:
        std::printf("added %s\n", outcome.number.toUtf8().constData());
        break;
    case TraineeWriteOutcome::Kind::NumberExists:
        std::printf("exists\n");
        break;
    default:
        std::printf("failed %s\n", outcome.error.toUtf8().constData());
        break;
    }
}

QStringList trainee(const QString &number)
{
    QStringList texts(29);
    texts[0] = number;
    texts[1] = QStringLiteral("学员") + number;
    return texts;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4)
        return 2;
    DatabaseConnection connection;
    if (!connection.open(arguments[1])) {
        std::printf("failed %s\n", connection.errorText().toUtf8().constData());
        return 3;
    }
    TraineeWrites writes(connection);
    RecordSet records(connection);
    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    std::getline(std::cin, go);

    const QString &mode = arguments[2];
    if (mode == u"same") {
        report(writes.add(trainee(arguments[3])));
    } else if (mode == u"from" && arguments.size() == 5) {
        const int first = arguments[3].toInt();
        for (int i = 0; i < arguments[4].toInt(); ++i)
            report(writes.add(trainee(QString::number(first + i))));
    } else if (mode == u"shuffled" && arguments.size() == 5) {
        std::vector<int> numbers(arguments[4].toInt());
        std::iota(numbers.begin(), numbers.end(), 1);
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937(arguments[3].toUInt()));
        for (const int number : numbers)
            report(writes.add(trainee(QString::number(number))));
    } else if (mode == u"proposed") {
        for (int i = 0; i < arguments[3].toInt(); ++i) {
            const QString proposed = ProposedStudentNumber(records);
            report(writes.add(trainee(proposed), proposed));
        }
    } else {
        return 2;
    }
    std::fflush(stdout);
    return 0;
}
