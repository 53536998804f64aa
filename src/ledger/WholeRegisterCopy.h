#pragma once

#include <QString>

namespace vanteo {

// Copies of a register whole, its ledger's entries with it, all or nothing: the entries are read
// before anything is written (a damaged entry file stops the copy there), and a copy that fails
// or is killed leaves nothing that would stop it being run again. Nothing that exists is ever
// replaced. The copy is read back and compared before it counts as done.

// Into a new intake (target: a server address with an intake): trainees, accounts and entries in
// one server transaction.
bool CopyWholeRegisterToIntake(const QString &source, const QString &target, QString *error);
// Into a new register file at target with its entry files beside it, placed together. *refusal
// (when given) says why the source was turned down for what it holds, if it was.
bool CopyWholeRegisterToFile(const QString &source, const QString &target, QString *error, QString *refusal = nullptr);

} // namespace vanteo
