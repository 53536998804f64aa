#pragma once

#include "data/DatabaseEngine.h"

namespace vanteo {

// Registers on a PostgreSQL server through QPSQL: one database for the school, one schema per
// intake holding the register's tables. A connection with an intake works inside that schema, so
// statements name tables as they do in a file.
class PostgresEngine final : public DatabaseEngine
{
public:
    QString driverName() const override;
    bool configure(QSqlDatabase &db, const RegisterAddress &address, QString *error) const override;
    bool prepare(QSqlDatabase &db, const RegisterAddress &address, QString *refusal) const override;
    QString likeCondition(const QString &quotedColumn) const override;
    QString storedOrderColumn() const override;
    qint64 identitySeed(QSqlDatabase &db, const QString &table) const override;
    bool setIdentitySeed(QSqlDatabase &db, const QString &table, qint64 seed) const override;
    qint64 changeCounter(QSqlDatabase &db) const override;
    bool listenForChanges(QSqlDatabase &db, const RegisterAddress &address) const override;
    QStringList serialWriteStatements(const QString &quotedTable, int waitMilliseconds) const override;
    QStringList endOfWaitStatements() const override;
    bool isWaitTimeout(const QString &code, const QString &text) const override;
    Failure failureOf(const QString &code, const QString &text) const override;
    bool reaches(QSqlDatabase &db, const RegisterAddress &address, QString *why) const override;

    // How long a server that does not answer may keep a clerk waiting, in seconds.
    static constexpr int ConnectTimeoutSeconds = 3;
};

} // namespace vanteo
