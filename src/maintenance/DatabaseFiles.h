#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace vanteo {

class DatabaseConnection;

// The name offered for a backup made at the given moment: 2024年3月1日9时备份数据库, with the
// minutes and seconds only when they are not zero.
QString BackupDefaultName(const QDateTime &moment);

// Why a name typed for a new register or a backup cannot be used, or nothing when it can. The
// name becomes a file of the run directory and never a path: path separators, "..", control
// characters and names of blanks only are refused.
std::optional<QString> RefusedDatabaseName(const QString &name);

// True when the run directory holds a file of that name, letters compared regardless of case
// (a register copied to a stick or another system must not clash either).
bool DatabaseNameTaken(const QString &fileName);

// Copies the register at source to target while its main connection stays open: a read
// transaction on that connection keeps every writer out during the copy, so the copy is a
// consistent database. The copy is made under a temporary name and moved into place only when
// complete; an existing file is never replaced. False when anything fails.
bool BackUpDatabase(DatabaseConnection &connection, const QString &source, const QString &target);

} // namespace vanteo
