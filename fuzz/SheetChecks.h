#pragma once

// What must hold of the rows any import reader gives back, whatever the bytes: a refusal says
// why, and the rows it accepts are numbered upwards with every cell readable.

#include "FuzzSupport.h"

#include "exchange/SheetRows.h"

namespace vanteo::fuzz {

inline void CheckSheet(bool read, const SheetRows &rows, const QString &error)
{
    if (!read) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    qint64 previous = 0;
    for (int row = 0; row < rows.rowCount(); ++row) {
        FUZZ_CHECK(rows.sheetRowNumber(row) > previous);
        previous = rows.sheetRowNumber(row);
        const int cells = rows.cellCount(row);
        FUZZ_CHECK(cells >= 0);
        for (int column = 0; column <= cells; ++column)
            (void)rows.cell(row, column).size();
    }
}

// A reader that takes a path: the bytes go through a scratch file of that name.
inline void CheckFileReader(const QString &fileName, const std::uint8_t *data, std::size_t size,
                            bool (*read)(const QString &, SheetRows &, QString *))
{
    EnsureApplication();
    const QString path = WriteScratchFile(fileName, Bytes(data, size));
    SheetRows rows;
    QString error;
    const bool ok = read(path, rows, &error);
    CheckSheet(ok, rows, error);
}

} // namespace vanteo::fuzz
