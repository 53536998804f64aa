#pragma once

#include <QString>

namespace vanteo {

class DatabaseConnection;

// Copying a register between a file and a server intake, or between two intakes: the trainees
// and the accounts with their 编号, and the numbering that goes on after them. Every copy is read
// back and compared cell for cell before it counts as done; a failed copy leaves nothing behind,
// and nothing that exists is ever replaced.

// Copies the rows of both tables of from into the same tables of to, which must be empty, then
// reads both back and compares them. Runs inside whatever transaction to has open.
bool CopyRegisterRows(DatabaseConnection &from, DatabaseConnection &to, QString *error);

// A new intake on the server of target (an address with an intake) holding a copy of from.
bool CopyIntoNewIntake(DatabaseConnection &from, const QString &target, QString *error);
// A new register file at target holding a copy of from.
bool CopyIntoNewFile(DatabaseConnection &from, const QString &target, QString *error);

} // namespace vanteo
