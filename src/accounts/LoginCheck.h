#pragma once

#include "accounts/AccountRights.h"

#include <QString>

#include <chrono>

namespace vanteo {

class AccountStore;
class Clock;

// How long a user name waits before its next password is checked, after that many wrong ones
// in a row: nothing for the first four, 30 s after the fifth, doubling with each further one up
// to 15 minutes.
std::chrono::seconds LockoutWait(int failures);

// "3分20秒", "45秒": a wait as the login window tells it.
QString WaitText(std::chrono::seconds wait);

// The result of one login try.
struct LoginOutcome
{
    enum class Result { Admitted, WrongPassword, Locked };
    Result result = Result::WrongPassword;
    // Admitted: the account and its role.
    qint64 accountId = 0;
    AccountRole role = AccountRole::Operator;
    // WrongPassword or Locked: how long the name must wait now before the next try (zero when
    // it need not).
    std::chrono::seconds wait{0};
};

// One login try against the accounts of a register: refused unheard while the name is locked
// out, otherwise the password is checked; a wrong one counts towards the lockout, a right one
// clears the count and has an older stored digest replaced by the strong form.
class LoginCheck
{
public:
    LoginCheck(AccountStore &accounts, const Clock &clock);

    LoginOutcome attempt(const QString &userName, const QString &password);

private:
    AccountStore &m_accounts;
    const Clock &m_clock;
};

// True while the account "admin" still opens with the build's default password. The answer is
// kept in the per-user settings file below under the accounts' fingerprint, and asked of the
// password check again only once the accounts changed.
bool AdminHasDefaultPassword(AccountStore &accounts);
inline const QString DefaultPasswordAnswersFile = QStringLiteral("software/默认密码核对.ini");
// A digest of every account as another desk could change it (names, rights, stored passwords);
// empty when no account can be read.
QString AccountsFingerprint(AccountStore &accounts);

} // namespace vanteo
