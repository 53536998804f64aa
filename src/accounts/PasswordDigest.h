#pragma once

#include <QString>
#include <QStringView>

namespace vanteo {

// The stored form of a password: MD5 of its GBK bytes as 32 lower-case hexadecimal characters,
// after trimming leading and trailing ASCII and full-width spaces (and nothing else).
QString PasswordDigest(QStringView password);

// True when nothing is left of the password once those blanks are trimmed: it would digest as
// the empty password, so any run of blanks would open the account.
bool PasswordIsBlank(QStringView password);

// False when the password holds a character GBK lacks. Such characters would all digest as "?",
// so two different passwords would open the same account; they are refused instead.
bool PasswordCanBeStored(QStringView password);

} // namespace vanteo
