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

// The strong stored form of a password: Argon2id over the UTF-8 bytes of the trimmed password,
// with a fresh random salt, in the encoded "$argon2id$v=19$m=…,t=…,p=…$salt$hash" text (about
// 97 characters). Its cost is set to take a noticeable fraction of a second, so that trying
// guesses against a copied register is slow. Empty only when the library fails (out of memory).
QString PasswordHash(QStringView password);

// True when stored is in the strong form of PasswordHash.
bool IsPasswordHash(QStringView stored);

// Whether password opens an account whose stored text is stored: the strong form is verified
// by Argon2id, anything else is compared with the older PasswordDigest (so an empty or damaged
// stored text matches nothing). A strong form whose costs go far beyond PasswordHash's counts as
// damaged and is refused without being computed.
bool PasswordMatches(QStringView password, const QString &stored);

// False when the password holds a character GBK lacks. Such characters would all digest as "?",
// so two different passwords would open the same account; they are refused instead.
bool PasswordCanBeStored(QStringView password);

} // namespace vanteo
