#include "accounts/PasswordDigest.h"

#include "data/Gbk.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <argon2.h>

#include <array>

namespace vanteo {

namespace {

bool isPasswordBlank(QChar c)
{
    return c == u' ' || c == QChar(0x3000);
}

QStringView trimmedPassword(QStringView password)
{
    qsizetype begin = 0, end = password.size();
    while (begin < end && isPasswordBlank(password[begin]))
        ++begin;
    while (end > begin && isPasswordBlank(password[end - 1]))
        --end;
    return password.sliced(begin, end - begin);
}

// About 0.1 to 0.3 s on an office PC; verifying takes the cost written in the stored text, so
// raising these later leaves older hashes working.
constexpr uint32_t HashPasses = 2;
constexpr uint32_t HashMemoryKiB = 48 * 1024;
constexpr uint32_t HashLanes = 1;
constexpr size_t SaltBytes = 16;
constexpr size_t HashBytes = 32;

const QLatin1StringView HashPrefix("$argon2id$");

// Equal texts without an early exit at the first difference.
bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    char16_t difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= a[i].unicode() ^ b[i].unicode();
    return difference == 0;
}

} // namespace

QString PasswordHash(QStringView password)
{
    const QByteArray bytes = trimmedPassword(password).toUtf8();
    std::array<quint32, SaltBytes / sizeof(quint32)> salt;
    QRandomGenerator::system()->fillRange(salt.data(), salt.size());
    const size_t encodedLength = argon2_encodedlen(HashPasses, HashMemoryKiB, HashLanes, SaltBytes, HashBytes, Argon2_id);
    QByteArray encoded(qsizetype(encodedLength), '\0');
    if (argon2id_hash_encoded(HashPasses, HashMemoryKiB, HashLanes, bytes.constData(), size_t(bytes.size()), salt.data(),
                              SaltBytes, HashBytes, encoded.data(), encodedLength)
        != ARGON2_OK)
        return {};
    return QString::fromLatin1(encoded.constData()); // up to the terminating zero
}

bool IsPasswordHash(QStringView stored)
{
    return stored.startsWith(HashPrefix);
}

bool PasswordMatches(QStringView password, const QString &stored)
{
    // A character GBK lacks digests as "?", so such a password would open the account of another.
    if (!IsPasswordHash(stored))
        return PasswordCanBeStored(password) && sameText(PasswordDigest(password), stored);
    const QByteArray encoded = stored.toLatin1();
    const QByteArray bytes = trimmedPassword(password).toUtf8();
    return argon2id_verify(encoded.constData(), bytes.constData(), size_t(bytes.size())) == ARGON2_OK;
}

QString PasswordDigest(QStringView password)
{
    const QByteArray bytes = GbkEncode(trimmedPassword(password));
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

bool PasswordIsBlank(QStringView password)
{
    return trimmedPassword(password).isEmpty();
}

bool PasswordCanBeStored(QStringView password)
{
    return GbkCanEncode(password);
}

} // namespace vanteo
