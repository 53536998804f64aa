#pragma once

#include <QChar>
#include <QDate>
#include <QStringView>

namespace vanteo {

// Resident identity numbers: 18 characters (17 digits, then a digit or X, a lowercase x counting
// as X) or the older 15 digits.
enum class IdNumberForm { Invalid, Eighteen, Fifteen };
IdNumberForm IdNumberFormOf(QStringView number);

// The check character of an 18-character number, from its first 17 digits (weighted sum mod 11).
QChar IdCheckCharacter(QStringView number);
// The number's last character, x read as X.
QChar IdLastCharacter(QStringView number);

// The birth date inside a number of valid form (characters 7-14 of 18; "19" and characters 7-12
// of 15); an invalid QDate when those digits are no real date.
QDate IdBirthDate(QStringView number);
// The yyyyMMdd digits of the birth date inside a number of valid form, as written there.
QString IdBirthDigits(QStringView number);
// The sex digit (17th of 18, 15th of 15) says male when odd.
bool IdSaysMale(QStringView number);

// The number as duplicates are compared: x read as X.
QString IdComparisonKey(QStringView number);
// The same key of the stored 身份证号, as SQL; the index of the keys is made on this very text, so
// that a look-up written with it uses that index.
QString IdComparisonExpression();

} // namespace vanteo
