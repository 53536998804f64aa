#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace vanteo {

// One row of a register file's schema table: what kind of object it is ("table", "index",
// "trigger", "view"), its name, the table it belongs to and the statement that made it.
struct SchemaObject
{
    QString type;
    QString name;
    QString table;
    QString statement;
};

// Why a register file holding these objects must not be opened, or nothing when it holds only
// its own: the tables 学员管理 and manager, the engine's bookkeeping (sqlite_sequence, the
// statistics tables, automatic indexes of those two tables) and the index on the trainee number.
// Anything else (a trigger, a view, another table or index) could make the program's own
// statements do more than they say, so the message names what was found.
std::optional<QString> RefusedRegisterObjects(const QList<SchemaObject> &objects);

} // namespace vanteo
