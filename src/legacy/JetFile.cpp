/*
 * Recognises an old Access database from its first page, without opening it as a database, and
 * decodes Jet 4 text values. inspect() reads at most PageSize bytes and hands them, with the file
 * size, to fromHeader(). That checks, in turn, the signature, the version byte, whether the masked
 * header block is complete, whether the creation date is plausible, the encryption field and the
 * password bytes, and returns early with the flags set so far. problem() turns those flags into
 * one message in a fixed order, or an empty string when the file can be converted.
 * DecodeJet4Text() stands apart and reads both the compressed and the plain two-byte text forms.
 */
#include "legacy/JetFile.h"

#include <QFile>
#include <QtEndian>

#include <array>
#include <cstring>

namespace vanteo {

namespace {

constexpr char JetSignature[] = "Standard Jet DB";
constexpr char AceSignature[] = "Standard ACE DB";
// The signature follows a 4-byte prefix that startsWithSignature() also checks.
constexpr int SignatureOffset = 4;
constexpr int VersionOffset = 0x14;

// From 0x18 on, 128 bytes of a Jet 4 header are scrambled with RC4 under a fixed key; decoding
// them is an XOR with the key stream.
constexpr int MaskedOffset = 0x18;
constexpr int MaskedLength = 128;
constexpr int EncryptionKeyOffset = 0x3e;
constexpr int PasswordOffset = 0x42;
constexpr int PasswordLength = 40;
constexpr int CreationDateOffset = 0x72;

// Creation dates are OLE dates (days since 1899-12-30). Anything outside 1980..2100 means the
// header is not a real one; 0 is left by some writers.
constexpr double EarliestCreation = 29221.0;
constexpr double LatestCreation = 73051.0;

// Jet 4 addresses at most 2 GB.
constexpr qint64 LargestJet4File = qint64(1) << 31;
// Header, the system tables' definitions and the catalog take several pages even when empty.
constexpr qint64 SmallestJet4File = 4 * JetFile::PageSize;

// Runs the usual RC4 key schedule over the 4-byte key, then takes the first MaskedLength output
// bytes. It is computed again on each call.
std::array<quint8, MaskedLength> headerKeyStream()
{
    const std::array<quint8, 4> key{0xc7, 0xda, 0x39, 0x6b};
    std::array<quint8, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[i] = quint8(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % key.size()]) & 0xff;
        std::swap(s[i], s[j]);
    }
    std::array<quint8, MaskedLength> stream{};
    for (int n = 0, i = 0, j = 0; n < MaskedLength; ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        stream[n] = s[(s[i] + s[j]) & 0xff];
    }
    return stream;
}

bool startsWithSignature(QByteArrayView header, const char *signature)
{
    static constexpr char prefix[] = {0x00, 0x01, 0x00, 0x00};
    // Counting the NUL means a longer string that merely starts with the signature does not match.
    const auto length = qsizetype(std::strlen(signature)) + 1; // with its NUL
    // The size test comes first, so a short header is never read past its end.
    return header.size() >= SignatureOffset + length
           && std::memcmp(header.data(), prefix, sizeof prefix) == 0
           && std::memcmp(header.data() + SignatureOffset, signature, size_t(length)) == 0;
}

} // namespace

JetFile JetFile::inspect(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray header = file.read(PageSize);
    JetFile result = fromHeader(header, file.size());
    // Readable only when the read returned the whole first page, or the whole file when the file
    // is shorter than a page.
    result.m_readable = header.size() == qMin<qint64>(file.size(), PageSize);
    return result;
}

JetFile JetFile::fromHeader(QByteArrayView header, qint64 fileSize)
{
    JetFile result;
    result.m_readable = true;
    result.m_size = fileSize;
    const bool jet = startsWithSignature(header, JetSignature);
    const bool ace = startsWithSignature(header, AceSignature);
    if (!jet && !ace)
        return result;

    // Once a signature matches, the version starts as Unknown. A header too short for the version
    // byte, or a byte that fits neither form (a Jet signature with 2, an ACE signature with 0 or
    // 1), is reported as an unrecognised header, not as some other kind of file.
    result.m_version = Version::Unknown;
    if (header.size() <= VersionOffset)
        return result;
    const quint8 version = quint8(header[VersionOffset]);
    if (jet && version == 0)
        result.m_version = Version::Jet3;
    else if (jet && version == 1)
        result.m_version = Version::Jet4;
    else if (ace && version >= 2)
        result.m_version = Version::Ace;
    if (result.m_version != Version::Jet4)
        return result;

    // Decoding needs bytes up to MaskedOffset + MaskedLength, that is 0x98 bytes of header.
    result.m_headerComplete = header.size() >= MaskedOffset + MaskedLength;
    if (!result.m_headerComplete)
        return result;
    const auto stream = headerKeyStream();
    std::array<quint8, MaskedLength> plain{};
    for (int i = 0; i < MaskedLength; ++i)
        plain[i] = quint8(header[MaskedOffset + i]) ^ stream[i];
    // Maps a header offset to the decoded copy; PasswordOffset 0x42, for example, becomes index
    // 0x2a.
    const auto at = [&](int offset) { return plain.data() + (offset - MaskedOffset); };

    const double created = qFromLittleEndian<double>(at(CreationDateOffset));
    result.m_headerPlausible = created == 0.0 || (created >= EarliestCreation && created <= LatestCreation);
    if (!result.m_headerPlausible)
        return result;
    // Any nonzero 32-bit value counts as encrypted.
    result.m_encrypted = qFromLittleEndian<quint32>(at(EncryptionKeyOffset)) != 0;

    // The password is stored XORed with the creation day as a 32-bit integer; no password leaves
    // exactly that mask.
    std::array<quint8, 4> mask{};
    // The cast drops the fraction of the date, and the four mask bytes repeat across the 40
    // password bytes.
    qToLittleEndian<qint32>(qint32(created), mask.data());
    for (int i = 0; i < PasswordLength; ++i) {
        if ((at(PasswordOffset)[i] ^ mask[i % 4]) != 0) {
            result.m_hasPassword = true;
            break;
        }
    }
    return result;
}

QString JetFile::problem() const
{
    if (!m_readable)
        return QStringLiteral("无法读取这个文件（可能没有读取权限）。");
    switch (m_version) {
    case Version::NotJet:
        return QStringLiteral("这不是旧版程序的数据库文件（Access 2000 格式）。");
    case Version::Jet3:
        return QStringLiteral("这是 Access 97（Jet 3）格式的数据库，本程序只能转换 Access 2000（Jet 4）格式的数据库。"
                              "可以先在 Access 中把它转换为 Access 2000 格式。");
    case Version::Ace:
        return QStringLiteral("这是 Access 2007 或更新版本（accdb 格式）的数据库，本程序只能转换 Access 2000（Jet 4）格式的数据库。");
    case Version::Unknown:
        return QStringLiteral("文件头无法识别，文件可能已损坏。");
    case Version::Jet4:
        break;
    }
    // The size is checked before completeness, so a file over 2 GB gets its own message.
    if (m_size > LargestJet4File)
        return QStringLiteral("文件超过 2 GB，不是有效的 Access 2000 数据库，可能已损坏。");
    // Sizes that are not a whole number of pages are rejected here, for example one byte over a
    // whole number of pages.
    if (!m_headerComplete || m_size < SmallestJet4File || m_size % PageSize != 0)
        return QStringLiteral("文件不完整（长度 %1 字节，不是整数个数据页），可能在复制时被截断，或已损坏。").arg(m_size);
    if (!m_headerPlausible)
        return QStringLiteral("文件头已损坏，无法读取。");
    if (m_encrypted)
        return QStringLiteral("这个数据库已加密，无法读取。请先在 Access 中解密后再转换。");
    if (m_hasPassword)
        return QStringLiteral("这个数据库设有打开密码，无法读取。请先在 Access 中撤消数据库密码后再转换。");
    return {};
}

QString DecodeJet4Text(QByteArrayView bytes, bool *ok)
{
    if (ok)
        *ok = true;
    QString text(0, Qt::Uninitialized); // empty, never null: "" and NULL are different values
    const auto *data = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype size = bytes.size();
    // A leading 0xff 0xfe marks the compressed form. Decoding starts in compressed mode, where
    // each byte is one character, and every 0x00 byte switches between one-byte and two-byte
    // characters. For example, ff fe 41 00 2d 4e gives "A" followed by the character 0x4e2d.
    if (size >= 2 && data[0] == 0xff && data[1] == 0xfe) {
        // Each input byte yields at most one character, so size is an upper bound.
        text.reserve(size);
        bool compressed = true;
        qsizetype i = 2;
        while (i < size) {
            if (data[i] == 0x00) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                text.append(QChar(ushort(data[i])));
                ++i;
            } else if (i + 1 < size) {
                text.append(QChar(ushort(data[i] | (data[i + 1] << 8))));
                i += 2;
            } else {
                if (ok)
                    *ok = false;
                break;
            }
        }
        return text;
    }
    // Otherwise the bytes are plain little-endian UTF-16. An odd length drops the last byte and
    // sets *ok to false, so three bytes give one character.
    if (size % 2 != 0 && ok)
        *ok = false;
    text.resize(size / 2);
    for (qsizetype i = 0; i < size / 2; ++i)
        text[i] = QChar(ushort(data[2 * i] | (data[2 * i + 1] << 8)));
    return text;
}

} // namespace vanteo
