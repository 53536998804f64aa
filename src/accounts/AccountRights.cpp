/*
 * Gives each account a role from its stored 权限. An account stored with neither value is an
 * administrator when named "admin"; otherwise it is one only when no account of the register is an
 * administrator by its rights or its name.
 */
#include "accounts/AccountRights.h"

#include <algorithm>

namespace vanteo {

namespace {

// Counts only rights or the name, never the no-administrator fallback of RoleOf, which would make
// every old account count: with admin(0) and bob(0), admin counts and bob does not.
bool isNamedAdministrator(const Account &account)
{
    return account.storedRights != OperatorRights
        && (account.storedRights == AdministratorRights || account.userName == QLatin1StringView("admin"));
}

} // namespace

int StoredRights(AccountRole role)
{
    return role == AccountRole::Administrator ? AdministratorRights : OperatorRights;
}

AccountRole RoleOf(const Account &account, const QList<Account> &registerAccounts)
{
    if (account.storedRights == AdministratorRights)
        return AccountRole::Administrator;
    if (account.storedRights == OperatorRights)
        return AccountRole::Operator;
    if (account.userName == QLatin1StringView("admin"))
        return AccountRole::Administrator;
    const bool registerHasAdministrator = std::any_of(registerAccounts.begin(), registerAccounts.end(), isNamedAdministrator);
    return registerHasAdministrator ? AccountRole::Operator : AccountRole::Administrator;
}

qsizetype AdministratorCount(const QList<Account> &registerAccounts)
{
    return std::count_if(registerAccounts.begin(), registerAccounts.end(), [&](const Account &account) {
        return RoleOf(account, registerAccounts) == AccountRole::Administrator;
    });
}

QString AdministratorOnlyText()
{
    return QStringLiteral("只有管理员才能进行此操作,请用管理员账户登录.");
}

} // namespace vanteo
