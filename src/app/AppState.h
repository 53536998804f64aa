#pragma once

#include "accounts/AccountStore.h"

#include <QString>

namespace vanteo {

// What the program knows about the current session.
struct AppState
{
    // Full path of the register file in use.
    QString databasePath;
    // User name of the operator who logged in.
    QString operatorName;
    // The account row the operator logged in with, in the register of the login.
    LoggedInAccount operatorAccount;
};

} // namespace vanteo
