#pragma once

#include <QString>

namespace vanteo {
class DatabaseConnection;
}

namespace vanteo::cli {

// Opens the register named on the command line (a register file, or an intake on a server) and
// returns true; otherwise writes one line on stderr saying which and why, and returns false.
bool OpenRegisterArgument(const QString &argument, DatabaseConnection &connection);

} // namespace vanteo::cli
