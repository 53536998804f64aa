// Build tool: writes the register file's schema, the trainee table made from the trainee column
// table and the rest (the operator table and its accounts) taken from resources/register-schema.sql,
// so the column list stands only in data/TraineeColumns.
#include "data/DatabaseConnection.h"
#include "data/TraineeColumns.h"

#include <QFile>
#include <QStringList>

#include <cstdio>

namespace {

// The line of register-schema.sql that the trainee table replaces.
constexpr QByteArrayView TraineeTableMarker = "-- {trainee table}";

int fail(const QString &message)
{
    std::fprintf(stderr, "make_register_schema: %s\n", qPrintable(message));
    return 1;
}

QByteArray traineeTableStatement()
{
    using vanteo::DatabaseConnection;
    QStringList columns{QStringLiteral("  %1 INTEGER PRIMARY KEY AUTOINCREMENT").arg(DatabaseConnection::quoteName(QString::fromUtf16(vanteo::RecordIdColumn)))};
    for (const vanteo::TraineeColumn &column : vanteo::TraineeColumns()) {
        const QString name = DatabaseConnection::quoteName(column.name);
        columns.append(QStringLiteral("  %1 TEXT CHECK (length(%1) <= %2)").arg(name).arg(column.maxLength));
    }
    return QStringLiteral("CREATE TABLE %1 (\n%2\n);")
        .arg(DatabaseConnection::quoteName(QString::fromUtf16(vanteo::TraineeTableName)), columns.join(QStringLiteral(",\n")))
        .toUtf8();
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return fail(QStringLiteral("usage: make_register_schema REST.sql OUT.sql"));
    QFile rest(QString::fromLocal8Bit(argv[1]));
    if (!rest.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(rest.fileName()));
    QByteArray schema = rest.readAll();
    const qsizetype marker = schema.indexOf(TraineeTableMarker);
    if (marker < 0)
        return fail(QStringLiteral("%1 has no line %2").arg(rest.fileName(), QString::fromLatin1(TraineeTableMarker)));
    schema.replace(marker, TraineeTableMarker.size(), traineeTableStatement());

    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(schema) != schema.size() || !out.flush())
        return fail(QStringLiteral("cannot write %1").arg(out.fileName()));
    return 0;
}
