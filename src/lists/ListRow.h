#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace vanteo {

// One row of a report list: its cell texts packed into one string (two allocations per row, so
// a list of 100,000 rows stays small), its item value, its state image and its cell images.
class ListRow
{
public:
    int size() const { return int(m_ends.size()); }
    QStringView cell(int column) const;
    void append(QStringView text);
    // Replaces one cell; a column past the end adds empty cells up to it.
    void setCell(int column, QStringView text);

    int itemValue = 0;
    // The stored record the row shows (a trainee's 编号), 0 for none: rows are acted on by it, so
    // a sort, a duplicate or an empty number never points a command at another record.
    qint64 recordId = 0;
    int stateImage = -1;
    // Per cell; -1 (or a missing entry) means no image.
    std::vector<int> cellImages;
    int cellImage(int column) const;

private:
    QString m_text;
    std::vector<int> m_ends;
};

} // namespace vanteo
