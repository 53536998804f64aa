#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vanteo {

// The name offered for a backup made at the given moment: 2024年3月1日9时备份数据库, with the
// minutes and seconds only when they are not zero.
QString BackupDefaultName(const QDateTime &moment);

// Why a name typed for a new register or a backup cannot be used, or nothing when it can. The
// name becomes a file of the run directory and never a path: path separators, "..", control
// characters and names of blanks only are refused.
std::optional<QString> RefusedDatabaseName(const QString &name);

// True when the run directory holds a file of that name, or a journal or log of the engine that
// would be taken for the new file's own, letters compared regardless of case (a register copied
// to a stick or another system must not clash either).
bool DatabaseNameTaken(const QString &fileName);

// Copies the register at source, its ledger with it, to the new register file target through a
// connection of its own, whether or not the main connection is open: one read transaction makes
// the copy a consistent database, with what other connections had committed. The files are made
// under names of their own and placed together only when complete; an existing file is never
// replaced. False when anything fails, with the reason in *error; when the source is refused for
// what it holds, refusal receives the message that says so.
bool BackUpDatabase(const QString &source, const QString &target, QString *refusal = nullptr, QString *error = nullptr);

} // namespace vanteo
