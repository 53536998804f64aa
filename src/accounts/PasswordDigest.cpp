#include "accounts/PasswordDigest.h"

#include "data/Gbk.h"
#include "data/LargeBlock.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QCryptographicHash>
#include <QRandomGenerator>

#include <argon2.h>

#include <array>
#include <cstdlib>
#include <optional>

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

// Equal bytes without an early exit at the first difference.
bool sameBytes(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool sameText(const QString &a, const QString &b)
{
    const auto bytesOf = [](const QString &text) {
        return QByteArrayView(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    };
    return sameBytes(bytesOf(a), bytesOf(b));
}

// Argon2's memory is filled at once and then dropped. Asked for as huge pages it costs 24 faults
// instead of 12288, which were a quarter of the login's check; the cost of guessing is the same.
int allocateHashMemory(uint8_t **memory, size_t bytes)
{
    *memory = static_cast<uint8_t *>(AllocateLargeBlock(bytes));
    return *memory ? ARGON2_OK : ARGON2_MEMORY_ALLOCATION_ERROR;
}

void freeHashMemory(uint8_t *memory, size_t)
{
    std::free(memory);
}

// The cost, salt and hash of a stored "$argon2id$v=19$m=…,t=…,p=…$salt$hash" text.
struct EncodedHash
{
    uint32_t memoryKiB = 0;
    uint32_t passes = 0;
    uint32_t lanes = 0;
    QByteArray salt;
    QByteArray hash;
};

// Verifying spends what the stored text asks for, and every desk verifies at its login: costs
// far above our own are damage, or a register made to hang the desks or exhaust their memory,
// and open nothing. The room above our own (4 times the passes and the memory, at most 16
// times the work, a few seconds) leaves hashes of a somewhat costlier setting working; lanes
// are computed one after another here, so only a few are let through.
constexpr uint32_t MostPasses = 4 * HashPasses;
constexpr uint32_t MostMemoryKiB = 4 * HashMemoryKiB;
constexpr uint32_t MostLanes = 8;

bool costIsWithinLimits(const EncodedHash &cost)
{
    return cost.passes <= MostPasses && cost.memoryKiB <= MostMemoryKiB && cost.lanes <= MostLanes;
}

QByteArray unpaddedBase64(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::OmitTrailingEquals);
}

std::optional<EncodedHash> decodeHash(const QByteArray &encoded)
{
    // "", "argon2id", "v=19", "m=…,t=…,p=…", salt, hash
    const QList<QByteArray> parts = encoded.split('$');
    if (parts.size() != 6 || !parts[0].isEmpty() || parts[1] != "argon2id" || parts[2] != "v=19")
        return std::nullopt;
    const QList<QByteArray> costs = parts[3].split(',');
    if (costs.size() != 3 || !costs[0].startsWith("m=") || !costs[1].startsWith("t=") || !costs[2].startsWith("p="))
        return std::nullopt;
    EncodedHash decoded;
    bool memoryOk = false, passesOk = false, lanesOk = false;
    decoded.memoryKiB = costs[0].mid(2).toUInt(&memoryOk);
    decoded.passes = costs[1].mid(2).toUInt(&passesOk);
    decoded.lanes = costs[2].mid(2).toUInt(&lanesOk);
    const auto base64 = QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals | QByteArray::AbortOnBase64DecodingErrors;
    const auto salt = QByteArray::fromBase64Encoding(parts[4], base64);
    const auto hash = QByteArray::fromBase64Encoding(parts[5], base64);
    // Each part must be the one text of its bytes, as the library writes it.
    if (!memoryOk || !passesOk || !lanesOk || !costIsWithinLimits(decoded) || !salt || !hash
        || unpaddedBase64(*salt) != parts[4] || unpaddedBase64(*hash) != parts[5])
        return std::nullopt;
    decoded.salt = *salt;
    decoded.hash = *hash;
    return decoded;
}

// Argon2id of password with the cost and salt given, length bytes long; empty when the library
// refuses (a cost or length out of its range, no memory).
QByteArray argon2id(const QByteArray &password, const EncodedHash &cost, qsizetype length)
{
    QByteArray hash(length, '\0');
    argon2_context context{};
    context.out = reinterpret_cast<uint8_t *>(hash.data());
    context.outlen = uint32_t(hash.size());
    context.pwd = reinterpret_cast<uint8_t *>(const_cast<char *>(password.constData()));
    context.pwdlen = uint32_t(password.size());
    context.salt = reinterpret_cast<uint8_t *>(const_cast<char *>(cost.salt.constData()));
    context.saltlen = uint32_t(cost.salt.size());
    context.t_cost = cost.passes;
    context.m_cost = cost.memoryKiB;
    context.lanes = cost.lanes;
    // One thread gives the same hash; a stored text cannot make the login start threads.
    context.threads = 1;
    context.version = ARGON2_VERSION_13;
    context.allocate_cbk = allocateHashMemory;
    context.free_cbk = freeHashMemory;
    context.flags = ARGON2_DEFAULT_FLAGS;
    return argon2id_ctx(&context) == ARGON2_OK ? hash : QByteArray();
}

} // namespace

QString PasswordHash(QStringView password)
{
    const QByteArray bytes = trimmedPassword(password).toUtf8();
    std::array<quint32, SaltBytes / sizeof(quint32)> salt;
    QRandomGenerator::system()->fillRange(salt.data(), salt.size());
    EncodedHash stored{HashMemoryKiB, HashPasses, HashLanes,
                       QByteArray(reinterpret_cast<const char *>(salt.data()), qsizetype(SaltBytes)), {}};
    stored.hash = argon2id(bytes, stored, HashBytes);
    if (stored.hash.isEmpty())
        return {};
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=%3$%4$%5")
        .arg(stored.memoryKiB)
        .arg(stored.passes)
        .arg(stored.lanes)
        .arg(QLatin1StringView(unpaddedBase64(stored.salt)), QLatin1StringView(unpaddedBase64(stored.hash)));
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
    const std::optional<EncodedHash> decoded = decodeHash(stored.toLatin1());
    if (!decoded)
        return false;
    const QByteArray computed = argon2id(trimmedPassword(password).toUtf8(), *decoded, decoded->hash.size());
    return !computed.isEmpty() && sameBytes(computed, decoded->hash);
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
