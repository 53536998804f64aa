#pragma once

#include <QString>

namespace vanteo {

class DatabaseConnection;

// Why a register did not open, in the operator's words: what the program refused it for, a
// server that cannot be reached, or else that the file could not be opened.
QString OpenFailureText(const DatabaseConnection &connection, const QString &path);

} // namespace vanteo
