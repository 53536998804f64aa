#pragma once

#include <QByteArray>
#include <QString>

namespace vanteo {

// The empty register: both tables, no trainee, the accounts "admin" and "123".
QByteArray DatabaseTemplateBytes();

// Writes the empty register to path byte for byte, under a name of its own until complete. Never
// replaces an existing file, and never uses a name with the engine's journal or log beside it:
// then nothing is written and the result is false.
bool WriteDatabaseTemplate(const QString &path);

// Names of the register files of the run directory (files, not directories, whose name ends in
// "mdb", case-sensitive), in listing order.
QStringList ListDatabaseFiles();

} // namespace vanteo
