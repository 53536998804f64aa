#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <memory>
#include <vector>

namespace vanteo {

// The workbook's shared string table: every distinct cell text once, in order of first use.
// Cells refer to their text by index, so a list with many repeated values stays small.
class SharedStringTable
{
public:
    // The index of the text, adding it when it is new; every call counts as one cell. Only a
    // new text is copied: a repeated one is found by its hash without a string of its own.
    quint32 add(QStringView text) { return add(text, hashOf(text)); }
    // The same with the text's hash (hashOf) already at hand.
    quint32 add(QStringView text, std::size_t hash);
    static std::size_t hashOf(QStringView text) { return qHash(text); }
    // Asks the processor for the lookup's memory of a text about to be added: a table of many
    // texts is far larger than the caches, so adding a row's cells after asking for all of them
    // waits for memory once per row instead of once per cell.
    void prefetch(std::size_t hash) const
    {
        if (m_slotCount != 0)
            __builtin_prefetch(&m_slots[hash & (m_slotCount - 1)]);
    }

    quint32 uniqueCount() const { return quint32(m_strings.size()); }
    quint32 totalCount() const { return m_total; }

    // The SST record with the CONTINUE records it needs, followed by the EXTSST record.
    // streamOffset is the position in the workbook stream where the SST record will start;
    // EXTSST points into the stream by absolute position. Frees the lookup table, so no text
    // can be added afterwards.
    QByteArray records(quint32 streamOffset);

private:
    struct Entry
    {
        qsizetype begin;  // in m_text
        qsizetype size;
        std::size_t hash;  // kept, so that growing the lookup never hashes a text again
    };
    QStringView text(const Entry &entry) const { return QStringView(m_text).mid(entry.begin, entry.size); }
    void growLookup();

    // Every distinct text, one after another.
    QString m_text;
    std::vector<Entry> m_strings;
    // Open addressing by hash, a power of two in size: entry index + 1 in the low half (0 for a
    // free slot), and in the high half a tag of the hash, compared before the entry is read.
    static constexpr quint64 TagBits = 0xFFFFFFFF00000000ull;
    static quint64 tagOf(std::size_t hash) { return (quint64(hash) * 0x9E3779B97F4A7C15ull) & TagBits; }
    struct SlotsRelease
    {
        void operator()(quint64 *memory) const;
    };
    using Slots = std::unique_ptr<quint64[], SlotsRelease>;
    // count free slots; a large table in huge pages, as lookups land all over it.
    static Slots newSlots(std::size_t count);
    Slots m_slots;
    std::size_t m_slotCount = 0;
    quint32 m_total = 0;
};

} // namespace vanteo
