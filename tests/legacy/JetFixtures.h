#pragma once

// Old-format test files made from the shared fixtures (VANTEO_LEGACY_FIXTURES): the fixtures
// themselves, and copies with one kind of damage or one engine detail changed at the byte level.

#include "legacy/JetFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QtEndian>

namespace vanteo::test {

inline QByteArray fixture(const char *name)
{
    QFile file(QDir(qEnvironmentVariable("VANTEO_LEGACY_FIXTURES")).filePath(QString::fromLatin1(name)));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("legacy fixture %s is missing (VANTEO_LEGACY_FIXTURES)", name);
    return file.readAll();
}

// A database password as the engine keeps it: XORed into the (already masked) header bytes.
inline QByteArray withPassword(QByteArray bytes, const QString &password)
{
    for (qsizetype i = 0; i < password.size(); ++i) {
        bytes[0x42 + 2 * i] = char(bytes[0x42 + 2 * i] ^ (password[i].unicode() & 0xff));
        bytes[0x43 + 2 * i] = char(bytes[0x43 + 2 * i] ^ (password[i].unicode() >> 8));
    }
    return bytes;
}

inline QByteArray patched(QByteArray bytes, qsizetype offset, QByteArrayView with)
{
    bytes.replace(offset, with.size(), with.toByteArray());
    return bytes;
}

inline QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// The Jet signature and version, then noise.
inline QByteArray jetHeaderThenNoise()
{
    const QByteArray real = fixture("intake-2019.mdb");
    return real.left(0x18) + randomBytes(real.size() - 0x18, 7);
}

// Where intake-2019.mdb keeps 学员管理: its definition on page 24 (with the row count at 16), its
// data pages (type 1, owned by page 24) in file order, which is 编号 order.
constexpr qsizetype TraineeDefinition = 24 * JetFile::PageSize;
constexpr qsizetype TraineeRowCount = TraineeDefinition + 16;

inline QList<qsizetype> ownedPages(const QByteArray &bytes, quint32 definitionPage)
{
    QList<qsizetype> pages;
    for (qsizetype page = 1; page < bytes.size() / JetFile::PageSize; ++page) {
        const char *at = bytes.constData() + page * JetFile::PageSize;
        if (at[0] == 1 && qFromLittleEndian<quint32>(at + 4) == definitionPage)
            pages.append(page);
    }
    return pages;
}

inline QList<qsizetype> traineePages(const QByteArray &bytes)
{
    return ownedPages(bytes, 24);
}

// The row offset table of a data page: the row count at 12, then one 16-bit entry per row whose
// top bits are flags.
inline qsizetype slotAt(qsizetype page, int row)
{
    return page * JetFile::PageSize + 14 + 2 * row;
}

inline quint16 slotValue(const QByteArray &bytes, qsizetype page, int row)
{
    return qFromLittleEndian<quint16>(bytes.constData() + slotAt(page, row));
}

inline void setSlot(QByteArray &bytes, qsizetype page, int row, quint16 value)
{
    qToLittleEndian(value, bytes.data() + slotAt(page, row));
}

inline void setTraineeCount(QByteArray &bytes, quint32 count)
{
    qToLittleEndian(count, bytes.data() + TraineeRowCount);
}

// The first row (编号 1) marked deleted as the engine does; with the count lowered to match unless
// told otherwise.
inline QByteArray firstTraineeDeleted(bool countLowered)
{
    QByteArray bytes = fixture("intake-2019.mdb");
    const qsizetype first = traineePages(bytes).first();
    setSlot(bytes, first, 0, slotValue(bytes, first, 0) | 0x8000);
    if (countLowered)
        setTraineeCount(bytes, 299);
    return bytes;
}

// The last row (编号 300) deleted: the engine's last AutoNumber stays 300.
inline QByteArray lastTraineeDeleted()
{
    QByteArray bytes = fixture("intake-2019.mdb");
    const qsizetype last = traineePages(bytes).last();
    const int lastRow = qFromLittleEndian<quint16>(bytes.constData() + last * JetFile::PageSize + 12) - 1;
    setSlot(bytes, last, lastRow, slotValue(bytes, last, lastRow) | 0x8000);
    setTraineeCount(bytes, 299);
    return bytes;
}

// The accounts numbered 1, 2, 3 (编号 is the first fixed column, after the 2-byte column count),
// the last AutoNumber of manager (definition on page 54) 3: below the template's own numbers.
inline QByteArray accountsRenumbered()
{
    QByteArray bytes = fixture("intake-2019.mdb");
    qint32 number = 0;
    for (const qsizetype page : ownedPages(bytes, 54)) {
        const int rows = qFromLittleEndian<quint16>(bytes.constData() + page * JetFile::PageSize + 12);
        for (int row = 0; row < rows; ++row)
            qToLittleEndian(++number, bytes.data() + page * JetFile::PageSize + (slotValue(bytes, page, row) & 0x1fff) + 2);
    }
    qToLittleEndian(number, bytes.data() + 54 * JetFile::PageSize + 20);
    return bytes;
}

// The last row (编号 300) moved into the place of the first one, as the engine does when an edited
// row no longer fits its page: the first row's slot points to it, and its own slot is flagged so
// that a scan does not meet it twice.
inline QByteArray lastTraineeMovedOverFirst()
{
    QByteArray bytes = fixture("intake-2019.mdb");
    const auto pages = traineePages(bytes);
    const qsizetype first = pages.first();
    const qsizetype last = pages.last();
    const int lastRow = qFromLittleEndian<quint16>(bytes.constData() + last * JetFile::PageSize + 12) - 1;
    const quint16 firstSlot = slotValue(bytes, first, 0);
    qToLittleEndian(quint32(last << 8 | lastRow), bytes.data() + first * JetFile::PageSize + (firstSlot & 0x1fff));
    setSlot(bytes, first, 0, firstSlot | 0x4000);
    setSlot(bytes, last, lastRow, slotValue(bytes, last, lastRow) | 0x8000);
    setTraineeCount(bytes, 299);
    return bytes;
}

// A name changed where a page of the file stores it (UTF-16LE).
inline QByteArray renamed(const QString &from, const QString &to, qsizetype page)
{
    QByteArray bytes = fixture("intake-2019.mdb");
    const QByteArray old(reinterpret_cast<const char *>(from.utf16()), from.size() * 2);
    const qsizetype at = bytes.indexOf(old, page * JetFile::PageSize);
    if (at < 0 || at >= (page + 1) * JetFile::PageSize)
        qFatal("name not found on page %lld", qlonglong(page));
    bytes.replace(at, old.size(), QByteArray(reinterpret_cast<const char *>(to.utf16()), to.size() * 2));
    return bytes;
}

// The data pages of 学员管理 filled with noise, so that libmdb itself meets the damage.
inline QByteArray noisyTraineePages()
{
    QByteArray bytes = fixture("intake-2019.mdb");
    for (const qsizetype page : traineePages(bytes))
        bytes.replace(page * JetFile::PageSize, JetFile::PageSize, randomBytes(JetFile::PageSize, quint32(page)));
    return bytes;
}

} // namespace vanteo::test
