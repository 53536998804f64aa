#pragma once

#include "exchange/SheetRows.h"

#include <QList>
#include <QStringList>

namespace vanteo::test {

// Rows as lists of texts, each after its sheet row number: for comparing what a reader gave.
inline QList<QStringList> SheetRowTexts(const SheetRows &rows)
{
    QList<QStringList> list;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList row{QString::number(rows.sheetRowNumber(r))};
        for (int c = 0; c < rows.cellCount(r); ++c)
            row.append(rows.cell(r, c).toString());
        list.append(row);
    }
    return list;
}

} // namespace vanteo::test
