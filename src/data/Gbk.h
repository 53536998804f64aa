#pragma once

// Text in the GBK code page (code page 936): the register counts widths, compares, and writes
// its settings file in GBK bytes.

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace vanteo {

// GBK bytes of a text; a character GBK cannot hold becomes "?".
QByteArray GbkEncode(QStringView text);
// Text of GBK bytes; an invalid sequence becomes U+FFFD.
QString GbkDecode(QByteArrayView bytes);
// True when every character of the text has a GBK form (none would become "?").
bool GbkCanEncode(QStringView text);
// Number of GBK bytes the text takes.
qsizetype GbkLength(QStringView text);
// True when the text takes at most maxBytes GBK bytes.
bool GbkFits(QStringView text, qsizetype maxBytes);
// The longest beginning of text that fits in maxBytes GBK bytes, never splitting a character.
QString GbkCut(const QString &text, qsizetype maxBytes);
// The GBK bytes with every letter that has an upper-case form in upper case: ASCII a-z and the
// double-byte Latin, Greek and Cyrillic letters. Comparing two keys byte by byte (unsigned)
// orders texts the way the lists sort them.
QByteArray GbkUpperKey(QStringView text);
// The same key appended to out, for many keys kept in one buffer.
void AppendGbkUpperKey(QStringView text, QByteArray &out);
// <0, 0, >0 as a compares to b by their upper-cased GBK bytes.
int GbkCompareUpper(QStringView a, QStringView b);

} // namespace vanteo
