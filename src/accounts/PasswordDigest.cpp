#include "accounts/PasswordDigest.h"

#include "data/Gbk.h"

#include <QCryptographicHash>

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

} // namespace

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
