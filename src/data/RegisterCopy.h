#pragma once

#include <QString>

#include <functional>

namespace vanteo {

class DatabaseConnection;

// Copying a register between a file and a server intake, or between two intakes: the trainees
// and the accounts with their 编号, and the numbering that goes on after them. Every copy is read
// back and compared cell for cell before it counts as done; a failed copy leaves nothing behind,
// and nothing that exists is ever replaced.

// Copies the rows of both tables of from into the same tables of to, which must be empty, then
// reads both back and compares them. Runs inside whatever transaction to has open.
bool CopyRegisterRows(DatabaseConnection &from, DatabaseConnection &to, QString *error);

// What else goes into a new intake in the same transaction (its ledger): run on the server's
// connection, working in the new intake's schema; false, with *error, undoes the whole copy.
using AlsoInNewIntake = std::function<bool(DatabaseConnection &server, QString *error)>;

// A new intake on the server of target (an address with an intake) holding a copy of from, and
// whatever alsoInside adds, all in one transaction.
bool CopyIntoNewIntake(DatabaseConnection &from, const QString &target, QString *error, const AlsoInNewIntake &alsoInside = {});
// Writes a copy of from into the register file at path (a new, empty file that the caller places).
bool WriteRegisterFileCopy(DatabaseConnection &from, const QString &path, QString *error);

} // namespace vanteo
