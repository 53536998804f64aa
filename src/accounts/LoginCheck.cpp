#include "accounts/LoginCheck.h"

#include "BuildSettings.h"
#include "accounts/AccountStore.h"
#include "accounts/Clock.h"
#include "accounts/PasswordDigest.h"
#include "data/UserSettings.h"

#include <QCryptographicHash>

#include <algorithm>
#include <map>

namespace vanteo {

namespace {

constexpr int FreeTries = 4;
constexpr std::chrono::seconds FirstWait{30};
constexpr std::chrono::seconds LongestWait{15 * 60};

} // namespace

std::chrono::seconds LockoutWait(int failures)
{
    if (failures <= FreeTries)
        return std::chrono::seconds{0};
    std::chrono::seconds wait = FirstWait;
    for (int n = FreeTries + 1; n < failures && wait < LongestWait; ++n)
        wait *= 2;
    return std::min(wait, LongestWait);
}

QString WaitText(std::chrono::seconds wait)
{
    const qint64 minutes = wait.count() / 60;
    const qint64 seconds = wait.count() % 60;
    if (minutes == 0)
        return QStringLiteral("%1秒").arg(seconds);
    return seconds == 0 ? QStringLiteral("%1分钟").arg(minutes) : QStringLiteral("%1分%2秒").arg(minutes).arg(seconds);
}

LoginCheck::LoginCheck(AccountStore &accounts, const Clock &clock) : m_accounts(accounts), m_clock(clock) {}

LoginOutcome LoginCheck::attempt(const QString &userName, const QString &password)
{
    using namespace std::chrono;
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    const qint64 lockedFor = m_accounts.lockedUntil(userName) - now;
    // A lock longer than any the program sets means the clock was put back: it no longer holds.
    if (lockedFor > 0 && milliseconds(lockedFor) <= LongestWait)
        return {LoginOutcome::Result::Locked, 0, AccountRole::Operator, ceil<seconds>(milliseconds(lockedFor))};

    if (const std::optional<PasswordMatch> match = m_accounts.matchPassword(userName, password)) {
        m_accounts.clearFailures(userName);
        if (!IsPasswordHash(match->stored))
            m_accounts.upgradePassword(*match, PasswordHash(password));
        return {LoginOutcome::Result::Admitted, match->id, m_accounts.role(match->id), seconds{0}};
    }
    const seconds wait = LockoutWait(m_accounts.recordFailure(userName));
    if (wait > seconds{0})
        m_accounts.lockUntil(userName, now + milliseconds(wait).count());
    return {LoginOutcome::Result::WrongPassword, 0, AccountRole::Operator, wait};
}

QString AccountsFingerprint(AccountStore &accounts)
{
    // In the order of the numbers, so that the same accounts always give the same text.
    const QHash<qint64, QString> versions = accounts.versions();
    if (versions.isEmpty())
        return {};
    const std::map<qint64, QString> ordered(versions.keyValueBegin(), versions.keyValueEnd());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &[id, version] : ordered)
        hash.addData(QStringLiteral("%1\x1e%2\x1e").arg(id).arg(version).toUtf8());
    return QString::fromLatin1(hash.result().toHex());
}

bool AdminHasDefaultPassword(AccountStore &accounts)
{
    // The strong check costs a deliberate fraction of a second, at every start; its answer
    // holds as long as the accounts stay as they were, so it is kept under their fingerprint.
    // The stored password's salt makes the fingerprint differ from register to register and
    // from one password change to the next.
    const QString fingerprint = AccountsFingerprint(accounts);
    const auto answers = OpenUserSettings(DefaultPasswordAnswersFile);
    const QString key = QStringLiteral("admin/") + fingerprint;
    if (!fingerprint.isEmpty()) {
        if (const QVariant known = answers->value(key); known.isValid())
            return known.toBool();
    }
    const bool hasDefault =
        accounts.matchPassword(QStringLiteral("admin"), QString::fromUtf8(build::DefaultAdminPassword)).has_value();
    if (!fingerprint.isEmpty())
        answers->setValue(key, hasDefault);
    return hasDefault;
}

} // namespace vanteo
