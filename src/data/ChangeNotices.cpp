/*
 * Installs, on a PostgreSQL server, a statement-level trigger on every table of an intake schema
 * that calls pg_notify on the shared channel, and reads those notifications' JSON payloads back.
 * EnsureChangeNotices finds tables lacking the trigger by querying the catalog, takes a
 * transaction-scoped advisory lock, looks again, then creates the trigger function once and one
 * trigger per remaining table. After the first failed step it runs nothing more. ParseChangeNotice
 * is the listening side's half.
 */
#include "data/ChangeNotices.h"

#include "data/DatabaseConnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace vanteo {

namespace {

const QString NoticeName = QStringLiteral("register_change_notice");

// Values are bound positionally in list order; false when either prepare or exec fails.
bool run(QSqlDatabase &db, const QString &statement, const QVariantList &values = {})
{
    QSqlQuery query(db);
    // The server prepares no DDL: statements without values run as they are.
    if (values.isEmpty())
        return query.exec(statement);
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

// The intake's tables without the trigger.
bool tablesWithoutNotice(QSqlDatabase &db, const QString &intake, QStringList *tables)
{
    QSqlQuery query(db);
    // Only ordinary and partitioned tables ('r', 'p') of the schema named intake count, and only a
    // trigger with exactly this name. Ordering by name keeps the creation order stable.
    query.prepare(QStringLiteral(
        "select c.relname from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
        "where n.nspname = ? and c.relkind in ('r', 'p') and not exists "
        "(select 1 from pg_catalog.pg_trigger t where t.tgrelid = c.oid and t.tgname = ?) order by c.relname"));
    query.addBindValue(intake);
    query.addBindValue(NoticeName);
    if (!query.exec())
        return false;
    // Appends without clearing *tables, so a caller reusing the list clears it first.
    while (query.next())
        tables->append(query.value(0).toString());
    return true;
}

} // namespace

bool EnsureChangeNotices(QSqlDatabase &db, const QString &intake)
{
    QStringList missing;
    if (!tablesWithoutNotice(db, intake, &missing))
        return false;
    // Fast path: when every table already has the trigger, no lock is taken.
    if (missing.isEmpty())
        return true;
    // Another desk may be doing the same: one at a time, and look again once it is our turn.
    bool done = run(db, QStringLiteral("select pg_advisory_xact_lock(hashtext(?))"), {QString::fromLatin1(RegisterChangesChannel)});
    missing.clear();
    // If the lock failed, done stays false and the second look is skipped.
    done = done && tablesWithoutNotice(db, intake, &missing);
    const QString schema = DatabaseConnection::quoteName(intake);
    const QString function = schema + u'.' + DatabaseConnection::quoteName(NoticeName);
    // The function is (re)defined only when some table still needs a trigger; create or replace
    // makes it harmless if the function exists.
    if (done && !missing.isEmpty()) {
        done = run(db, QStringLiteral("create or replace function %1() returns trigger language plpgsql as $notice$\n"
                                      "begin\n"
                                      "  perform pg_notify('%2', json_build_object('intake', tg_table_schema, 'table', tg_table_name)::text);\n"
                                      "  return null;\n"
                                      "end\n"
                                      "$notice$")
                               .arg(function, QString::fromLatin1(RegisterChangesChannel)));
    }
    for (const QString &table : std::as_const(missing)) {
        // A failed statement aborts the PostgreSQL transaction, so later statements would fail as
        // well.
        if (!done)
            break;
        // Per statement rather than per row: one notification for a statement touching many rows,
        // and truncate is covered too.
        done = run(db, QStringLiteral("create trigger %1 after insert or update or delete or truncate on %2.%3 "
                                      "for each statement execute function %4()")
                           .arg(DatabaseConnection::quoteName(NoticeName), schema, DatabaseConnection::quoteName(table), function));
    }
    return done;
}

ChangeNotice ParseChangeNotice(const QString &payload)
{
    // Invalid JSON or a non-object gives an empty object, and missing or non-string keys give
    // empty strings, so both fields come back empty.
    const QJsonObject object = QJsonDocument::fromJson(payload.toUtf8()).object();
    return {object.value(QStringLiteral("intake")).toString(), object.value(QStringLiteral("table")).toString()};
}

} // namespace vanteo
