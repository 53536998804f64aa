#pragma once

#include <QString>

class QSqlDatabase;

namespace vanteo {

// On a server, every table of an intake tells the desks listening when a statement changed it:
// a trigger sends a notification on one channel, its payload naming the intake and the table.
// Writers therefore need nothing of their own (vanteo-cli and older desks notify too).
inline constexpr char RegisterChangesChannel[] = "vanteo_register_changes";

// Gives every table of the intake (the connection's server database) that lacks it the trigger
// that notifies, under a lock so that desks logging in together do not make it twice. A table
// made later gets it the next time this runs (any desk's login). Runs inside the caller's
// transaction, which must be open (the lock lasts until it ends). False when the server refused
// (e.g. the login does not own the tables): the caller rolls back, and the tables change without
// telling.
bool EnsureChangeNotices(QSqlDatabase &db, const QString &intake);

// The intake and table a notification's payload names; empty when it is not one of ours.
struct ChangeNotice
{
    QString intake;
    QString table;
};
ChangeNotice ParseChangeNotice(const QString &payload);

} // namespace vanteo
