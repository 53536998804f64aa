#pragma once

#include <QList>
#include <QString>

namespace vanteo {

// One row of table manager. A register converted from an old file may hold a user name twice,
// so an account is acted on by its 编号, never by its name.
struct Account
{
    qint64 id = 0;
    QString userName;
    // 权限 as stored: AdministratorRights, OperatorRights, or 0 for an account from before
    // rights were kept (empty counts as 0).
    int storedRights = 0;
};

enum class AccountRole { Operator, Administrator };

// What 权限 holds for an account given its rights. Older registers hold 0 or nothing there.
constexpr int AdministratorRights = 1;
constexpr int OperatorRights = 2;

int StoredRights(AccountRole role);

// The role of an account among the accounts of its register. An account with rights of its own
// has them; an older one is an administrator when it is named "admin", or when the register has
// no administrator at all, so that nobody is locked out of an old file.
AccountRole RoleOf(const Account &account, const QList<Account> &registerAccounts);

// How many of the accounts are administrators.
qsizetype AdministratorCount(const QList<Account> &registerAccounts);

// Said when an operator reaches a command that is for administrators only, and as the tooltip
// of such a command.
QString AdministratorOnlyText();

} // namespace vanteo
