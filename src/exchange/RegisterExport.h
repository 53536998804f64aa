#pragma once

#include "data/WorkProgress.h"

#include <QString>

namespace vanteo {

class DatabaseConnection;

// Writes the whole trainee table in 编号 order, with the list's column titles as the first row,
// to a new file at path: .xls, .xlsx or .csv (UTF-8, RFC 4180), chosen by the path's ending.
// The file appears only when complete. False with a message for the operator when the register
// cannot be read, the ending is none of those, or the file cannot be written.
bool ExportRegister(DatabaseConnection &connection, const QString &path, QString *error,
                    const WorkProgress &progress = {});

} // namespace vanteo
