#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

namespace vanteo {

// The workbook's shared string table: every distinct cell text once, in order of first use.
// Cells refer to their text by index, so a list with many repeated values stays small.
class SharedStringTable
{
public:
    // The index of the text, adding it when it is new; every call counts as one cell.
    quint32 add(const QString &text);

    quint32 uniqueCount() const { return quint32(m_strings.size()); }
    quint32 totalCount() const { return m_total; }

    // The SST record with the CONTINUE records it needs, followed by the EXTSST record.
    // streamOffset is the position in the workbook stream where the SST record will start;
    // EXTSST points into the stream by absolute position. Frees the lookup table, so no text
    // can be added afterwards.
    QByteArray records(quint32 streamOffset);

private:
    QHash<QString, quint32> m_index;
    std::vector<QString> m_strings;
    quint32 m_total = 0;
};

} // namespace vanteo
