#pragma once

#include "reports/ReportGrid.h"
#include "reports/ReportRequest.h"

#include <QStringList>

namespace vanteo {

// These run on a report being built: row 4 is the header, rows 5 .. n + 4 hold the n list rows,
// row n + 5 the totals or statistics row when there is one, and the last column is the right
// column that later becomes the right bar.

// The totals row (code 一) or the statistics row (code 二 and the names of the columns to sum).
void ApplyTotals(ReportGrid &grid, const QStringList &totals, int n);
// Rules of style 1 (all), 2 (frame and header rule), 3 (horizontal), 4 (vertical); 0 nothing.
void ApplyLineStyle(ReportGrid &grid, int style);
void ApplyColours(ReportGrid &grid, const ColourScheme &colours, const QString &totalsCode,
                  int rowsPerPage, int n);

} // namespace vanteo
