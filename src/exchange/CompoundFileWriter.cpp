#include "exchange/CompoundFileWriter.h"

#include "exchange/LittleEndian.h"

#include <QIODevice>

namespace vanteo {

namespace {

constexpr quint32 SectorSize = 512;
constexpr quint32 EntriesPerSector = SectorSize / 4;
constexpr quint32 HeaderDifatEntries = 109;
constexpr quint32 DifatEntriesPerSector = EntriesPerSector - 1;  // the last one links the next
// Streams smaller than this would belong in the mini stream; padding the stream up to it keeps
// every stream in regular sectors, which readers accept (trailing bytes after EOF are ignored).
constexpr quint32 MiniStreamCutoff = 4096;

constexpr quint32 FreeSect = 0xFFFFFFFFu;
constexpr quint32 EndOfChain = 0xFFFFFFFEu;
constexpr quint32 FatSect = 0xFFFFFFFDu;
constexpr quint32 DifSect = 0xFFFFFFFCu;
constexpr quint32 NoStream = 0xFFFFFFFFu;

quint32 ceilDiv(quint64 value, quint64 divisor) { return quint32((value + divisor - 1) / divisor); }

void appendDirectoryEntry(QByteArray &out, const QString &name, quint8 type, quint32 child,
                          quint32 startSector, quint32 size)
{
    QByteArray entry(128, '\0');
    if (type != 0) {
        for (int i = 0; i < name.size(); ++i)
            le::set16(entry, i * 2, name.at(i).unicode());
        le::set16(entry, 64, quint16((name.size() + 1) * 2));  // bytes, the terminating zero included
        entry[66] = char(type);
        entry[67] = 1;  // black: a tree of one node per level is a valid red-black tree
        le::set32(entry, 116, startSector);
        le::set32(entry, 120, size);
    }
    le::set32(entry, 68, NoStream);  // left sibling
    le::set32(entry, 72, NoStream);  // right sibling
    le::set32(entry, 76, child);
    out.append(entry);
}

} // namespace

CompoundFileWriter::CompoundFileWriter(QIODevice &out, const QString &streamName, quint64 streamSize)
    : m_out(out), m_streamName(streamName), m_streamSize(streamSize)
{
    m_storedSize = qMax<quint64>(streamSize, MiniStreamCutoff);
    if (streamSize > MaxStreamSize)
        return;  // begin() reports it
    m_streamSectors = ceilDiv(m_storedSize, SectorSize);
    // The FAT has to map its own sectors and the DIFAT sectors too, so grow both together
    // until the tables cover every sector of the file.
    m_fatCount = 1;
    for (;;) {
        m_difatCount = m_fatCount > HeaderDifatEntries
                           ? ceilDiv(m_fatCount - HeaderDifatEntries, DifatEntriesPerSector) : 0;
        const quint64 sectors = quint64(m_streamSectors) + 1 + m_fatCount + m_difatCount;
        if (sectors <= quint64(m_fatCount) * EntriesPerSector)
            break;
        m_fatCount = ceilDiv(sectors, EntriesPerSector);
    }
}

bool CompoundFileWriter::fail(const QString &message)
{
    if (m_error.isEmpty())
        m_error = message;
    return false;
}

bool CompoundFileWriter::failToWrite()
{
    return fail(QStringLiteral("The file could not be written: %1").arg(m_out.errorString()));
}

bool CompoundFileWriter::put(const QByteArray &bytes)
{
    if (m_out.write(bytes) != bytes.size())
        return failToWrite();
    return true;
}

bool CompoundFileWriter::begin()
{
    if (m_streamSize > MaxStreamSize)
        return fail(QStringLiteral("The workbook is larger than an .xls file can hold."));
    return put(header());
}

bool CompoundFileWriter::write(const char *data, qint64 size)
{
    if (m_written + quint64(size) > m_streamSize)
        return fail(QStringLiteral("Internal error: the workbook stream is longer than announced."));
    if (m_out.write(data, size) != size)
        return failToWrite();
    m_written += quint64(size);
    return true;
}

bool CompoundFileWriter::finish()
{
    if (m_written != m_streamSize)
        return fail(QStringLiteral("Internal error: the workbook stream is shorter than announced."));
    const quint64 padding = quint64(m_streamSectors) * SectorSize - m_written;
    return put(QByteArray(qsizetype(padding), '\0')) && put(directorySector()) && put(fatSectors())
        && put(difatSectors());
}

QByteArray CompoundFileWriter::header() const
{
    const quint32 directorySector = m_streamSectors;
    const quint32 firstFatSector = directorySector + 1;
    const quint32 firstDifatSector = firstFatSector + m_fatCount;

    QByteArray h;
    h.reserve(SectorSize);
    h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.append(16, '\0');                // class id
    le::put16(h, 0x003E);              // minor version
    le::put16(h, 0x0003);              // major version 3: 512-byte sectors
    le::put16(h, 0xFFFE);              // byte order mark
    le::put16(h, 9);                   // sector shift: 2^9
    le::put16(h, 6);                   // mini sector shift: 2^6
    h.append(6, '\0');                 // reserved
    le::put32(h, 0);                   // directory sectors (always 0 in version 3)
    le::put32(h, m_fatCount);
    le::put32(h, directorySector);
    le::put32(h, 0);                   // transaction signature
    le::put32(h, MiniStreamCutoff);
    le::put32(h, EndOfChain);          // no mini FAT
    le::put32(h, 0);
    le::put32(h, m_difatCount ? firstDifatSector : EndOfChain);
    le::put32(h, m_difatCount);
    for (quint32 i = 0; i < HeaderDifatEntries; ++i)
        le::put32(h, i < m_fatCount ? firstFatSector + i : FreeSect);
    return h;
}

QByteArray CompoundFileWriter::directorySector() const
{
    QByteArray d;
    d.reserve(SectorSize);
    appendDirectoryEntry(d, QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    appendDirectoryEntry(d, m_streamName, 2, NoStream, 0, quint32(m_storedSize));
    appendDirectoryEntry(d, {}, 0, NoStream, 0, 0);
    appendDirectoryEntry(d, {}, 0, NoStream, 0, 0);
    return d;
}

QByteArray CompoundFileWriter::fatSectors() const
{
    const quint32 directorySector = m_streamSectors;
    const quint32 firstFatSector = directorySector + 1;
    const quint32 firstDifatSector = firstFatSector + m_fatCount;
    const quint32 end = firstDifatSector + m_difatCount;

    QByteArray fat(qsizetype(m_fatCount) * SectorSize, '\xFF');  // FREESECT everywhere else
    for (quint32 s = 0; s < end; ++s) {
        quint32 next;
        if (s + 1 < m_streamSectors)
            next = s + 1;
        else if (s < firstFatSector)
            next = EndOfChain;  // the stream's last sector and the directory sector
        else if (s < firstDifatSector)
            next = FatSect;
        else
            next = DifSect;
        le::set32(fat, qsizetype(s) * 4, next);
    }
    return fat;
}

QByteArray CompoundFileWriter::difatSectors() const
{
    const quint32 firstFatSector = m_streamSectors + 1;
    const quint32 firstDifatSector = firstFatSector + m_fatCount;
    QByteArray difat(qsizetype(m_difatCount) * SectorSize, '\xFF');
    for (quint32 i = HeaderDifatEntries; i < m_fatCount; ++i) {
        const quint32 k = i - HeaderDifatEntries;
        const quint32 sector = k / DifatEntriesPerSector;
        le::set32(difat, qsizetype(sector) * SectorSize + (k % DifatEntriesPerSector) * 4, firstFatSector + i);
    }
    for (quint32 d = 0; d < m_difatCount; ++d) {
        const quint32 next = d + 1 < m_difatCount ? firstDifatSector + d + 1 : EndOfChain;
        le::set32(difat, qsizetype(d) * SectorSize + DifatEntriesPerSector * 4, next);
    }
    return difat;
}

} // namespace vanteo
