#pragma once

// Reaching a register file the way another program would: through a plain SQLite connection of
// its own, without the register's checks. For preparing hostile or damaged files and for reading
// back what is on disk.

#include "data/DatabaseConnection.h"
#include "support/TestRunDirectory.h"
#include "support/TestStep.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTest>

namespace vanteo::test {

// Runs each statement on the file; false, with the failure recorded, when one fails (call it in
// QVERIFY).
[[nodiscard]] inline bool RunOutside(const QString &path, const QStringList &statements)
{
    const QString name = QStringLiteral("outside-run");
    const auto run = [&] {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        TEST_REQUIRE(db.open(), qPrintable(db.lastError().text()));
        QSqlQuery query(db);
        for (const QString &statement : statements)
            TEST_REQUIRE(query.exec(statement), qPrintable(query.lastError().text()));
        return true;
    };
    const bool ran = run();
    QSqlDatabase::removeDatabase(name);
    return ran;
}

// The number of rows of a table, or -1 when it cannot be read.
inline int RowsOutside(const QString &path, const QString &table)
{
    const QString name = QStringLiteral("outside-count");
    int rows = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QSqlQuery query(db);
        if (db.open() && query.exec(QStringLiteral("select count(*) from ") + DatabaseConnection::quoteName(table))
            && query.next())
            rows = query.value(0).toInt();
    }
    QSqlDatabase::removeDatabase(name);
    return rows;
}

} // namespace vanteo::test
