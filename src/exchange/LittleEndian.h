/*
 * Appends or overwrites fixed-width integers in little-endian order. The put functions grow the
 * array, while the set functions write in place and need 2 or 4 bytes already there at the offset.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

namespace vanteo::le {

// Both container formats are little-endian whatever the machine is.
inline void put8(QByteArray &out, quint8 value) { out.append(char(value)); }

inline void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

inline void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

inline void set32(QByteArray &out, qsizetype at, quint32 value) { qToLittleEndian(value, out.data() + at); }
inline void set16(QByteArray &out, qsizetype at, quint16 value) { qToLittleEndian(value, out.data() + at); }

} // namespace vanteo::le
