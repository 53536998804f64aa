#pragma once

#include <QString>

namespace vanteo {

// What the program knows about the current session.
struct AppState
{
    // Full path of the register file in use.
    QString databasePath;
    // User name of the operator who logged in.
    QString operatorName;
};

} // namespace vanteo
