#include "exchange/SharedStringTable.h"

#include "data/LargeBlock.h"
#include "exchange/LittleEndian.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace vanteo {

namespace {

constexpr quint16 RecSst = 0x00FC;
constexpr quint16 RecContinue = 0x003C;
constexpr quint16 RecExtSst = 0x00FF;
constexpr int MaxRecordData = 8224;

bool fitsInLatin1(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x100; });
}

// Appends records of one type after another, splitting where a record is full.
class RecordStream
{
public:
    explicit RecordStream(QByteArray &out) : m_out(out) {}

    void start(quint16 type)
    {
        m_start = m_out.size();
        le::put16(m_out, type);
        le::put16(m_out, 0);  // length, set by end()
    }
    void end() { le::set16(m_out, m_start + 2, quint16(used())); }
    int used() const { return int(m_out.size() - m_start - 4); }
    int room() const { return MaxRecordData - used(); }
    qsizetype position() const { return m_out.size(); }
    qsizetype offsetInRecord() const { return m_out.size() - m_start; }  // from the record header

private:
    QByteArray &m_out;
    qsizetype m_start = 0;
};

// True when the UTF-16 units at index and index + 1 make one character.
bool isPairAt(QStringView text, qsizetype index)
{
    return index + 1 < text.size() && text.at(index).isHighSurrogate() && text.at(index + 1).isLowSurrogate();
}

// How many UTF-16 units the character at index takes: 0 past the end, 2 for a surrogate pair.
int unitsOfCharacterAt(QStringView text, qsizetype index)
{
    if (index >= text.size())
        return 0;
    return isPairAt(text, index) ? 2 : 1;
}

void appendChars(QByteArray &out, QStringView text, int from, int count, bool compressed)
{
    const char16_t *chars = reinterpret_cast<const char16_t *>(text.utf16()) + from;
    if (compressed) {
        for (int i = 0; i < count; ++i)
            out.append(char(chars[i]));
    } else {
        const qsizetype at = out.size();
        out.resize(at + qsizetype(count) * 2);
        qToLittleEndian<quint16>(chars, count, out.data() + at);
    }
}

} // namespace

void SharedStringTable::SlotsRelease::operator()(quint64 *memory) const
{
    std::free(memory);
}

SharedStringTable::Slots SharedStringTable::newSlots(std::size_t count)
{
    // Past 2 MB the slots lie in huge pages: a lookup's address then needs one entry of the
    // processor's page cache where 512 would be needed otherwise.
    std::size_t bytes = count * sizeof(quint64);
    void *memory = AllocateLargeBlock(bytes);
    if (!memory)
        throw std::bad_alloc();
    std::memset(memory, 0, bytes);
    return Slots(static_cast<quint64 *>(memory));
}

quint32 SharedStringTable::add(QStringView text, std::size_t hash)
{
    ++m_total;
    if (2 * (m_strings.size() + 1) > m_slotCount)
        growLookup();
    const std::size_t mask = m_slotCount - 1;
    const quint64 tag = tagOf(hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint64 taken = m_slots[slot];
        if (taken == 0) {
            const quint32 index = quint32(m_strings.size());
            m_strings.push_back({m_text.size(), text.size(), hash});
            m_text.append(text);
            m_slots[slot] = tag | (index + 1);
            return index;
        }
        // The tag tells most other texts apart without reading their entry.
        if ((taken & TagBits) == tag) {
            const quint32 index = quint32(taken) - 1;
            const Entry &entry = m_strings[index];
            if (entry.hash == hash && this->text(entry) == text)
                return index;
        }
    }
}

void SharedStringTable::growLookup()
{
    const std::size_t count = std::max<std::size_t>(1024, m_slotCount * 2);
    Slots grown = newSlots(count);
    const std::size_t mask = count - 1;
    for (quint32 index = 0; index < m_strings.size(); ++index) {
        const std::size_t hash = m_strings[index].hash;
        std::size_t slot = hash & mask;
        while (grown[slot] != 0)
            slot = (slot + 1) & mask;
        grown[slot] = tagOf(hash) | (index + 1);
    }
    m_slots = std::move(grown);
    m_slotCount = count;
}

QByteArray SharedStringTable::records(quint32 streamOffset)
{
    m_slots.reset();
    m_slotCount = 0;

    // EXTSST keeps the position of every dsst-th string, in at most 128 buckets.
    const quint32 bucketSize = std::max<quint32>(8, (uniqueCount() + 127) / 128);
    QByteArray buckets;

    QByteArray out;
    RecordStream records(out);
    records.start(RecSst);
    le::put32(out, m_total);
    le::put32(out, uniqueCount());

    for (quint32 i = 0; i < uniqueCount(); ++i) {
        const QStringView text = this->text(m_strings[i]);
        const bool compressed = fitsInLatin1(text);
        const int charSize = compressed ? 1 : 2;
        // A string's header (length and flags) is never split, and it brings at least its
        // first character along.
        if (records.room() < 3 + unitsOfCharacterAt(text, 0) * charSize) {
            records.end();
            records.start(RecContinue);
        }
        if (i % bucketSize == 0) {
            le::put32(buckets, streamOffset + quint32(records.position()));
            le::put16(buckets, quint16(records.offsetInRecord()));
            le::put16(buckets, 0);
        }
        le::put16(out, quint16(text.size()));
        le::put8(out, compressed ? 0x00 : 0x01);
        int done = 0;
        for (;;) {
            // A character is never split between records, a surrogate pair included: readers
            // decode each record's piece on its own.
            int count = std::min<int>(records.room() / charSize, int(text.size()) - done);
            if (count > 0 && done + count < text.size() && isPairAt(text, done + count - 1))
                --count;
            appendChars(out, text, done, count, compressed);
            done += count;
            if (done == text.size())
                break;
            // The rest of the string goes on in a CONTINUE record that starts with the
            // string's flags byte again.
            records.end();
            records.start(RecContinue);
            le::put8(out, compressed ? 0x00 : 0x01);
        }
    }
    records.end();
    m_strings = {};
    m_text = {};

    records.start(RecExtSst);
    le::put16(out, quint16(bucketSize));
    out.append(buckets);
    records.end();
    return out;
}

} // namespace vanteo
