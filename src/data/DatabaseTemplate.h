#pragma once

#include <QByteArray>
#include <QString>

namespace vanteo {

// The empty register: both tables, no trainee, the accounts "admin" and "123".
QByteArray DatabaseTemplateBytes();

// Writes the empty register to path byte for byte. Never replaces an existing file: when one is
// there, nothing is written and the result is false. A half-written file is removed again.
bool WriteDatabaseTemplate(const QString &path);

// Names of the register files of the run directory (files, not directories, whose name ends in
// "mdb", case-sensitive), in listing order.
QStringList ListDatabaseFiles();

} // namespace vanteo
