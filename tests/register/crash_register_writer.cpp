// Adds trainees to a register until it is killed, the way the record form does: one insert in
// a transaction per trainee. Trainee n has the number n and the name 学员n; n is printed once
// the commit has returned, so the test knows which trainees must survive a kill.
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "register/StudentFields.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    vanteo::DatabaseConnection connection;
    if (!connection.open(QFile::decodeName(argv[1])))
        return 3;
    vanteo::RecordSet records(connection);
    records.open(QStringLiteral("select count(*) from 学员管理"), vanteo::RecordSet::Source::Statement);
    int n = records.field(0).toInt();
    records.close();
    for (;;) {
        ++n;
        QVariantList values{QString::number(n), QStringLiteral("学员%1").arg(n)};
        for (int i = 2; i < vanteo::StudentFieldCount; ++i)
            values.append(QStringLiteral("字段%1").arg(i));
        if (!connection.beginTransaction() || !connection.execute(vanteo::InsertStudentStatement(), values)
            || !connection.commit())
            return 4;
        std::printf("%d\n", n);
        std::fflush(stdout);
    }
}
