#pragma once

#include "data/WorkProgress.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace vanteo {

// A list as the workbook writers see it: the column titles and a cell source that is asked
// for each cell once, in row order. The writers never need a copy of the whole list, so a
// 100,000-row list model can be exported straight from its rows.
struct SheetTable
{
    QStringList titles;
    int rowCount = 0;
    // The text of a list cell (row 0 is the first list row, not the title row).
    std::function<QString(int row, int column)> cell;
    // Told of the rows handled (a writer may pass over the rows twice, so total is its own
    // count); when it returns false the writer stops and fails as on a refused write.
    WorkProgress progress = {};
};

// Excel stores at most this many characters in one cell.
inline constexpr int MaxCellTextLength = 32767;

} // namespace vanteo
