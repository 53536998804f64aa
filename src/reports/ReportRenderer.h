#pragma once

#include "data/WorkProgress.h"
#include "reports/ReportGrid.h"

#include <QList>
#include <QString>

class QPagedPaintDevice;

namespace vanteo {

// The body rows (below the header rows) that one page carries, first and last inclusive.
struct ReportPage
{
    int firstRow = 0;
    int lastRow = 0;
};

// Splits the body rows into pages that hold at most bodyHeight (in 0.1 mm, after any zoom) and,
// when the grid fixes rows per page, at most that many rows counting the header rows. Rows a
// merge spans stay on one page; a page always takes at least one row.
QList<ReportPage> PaginateReport(const ReportGrid &grid, double bodyHeight);

// Sets paper, orientation and margins of the device from the grid's page settings.
void ApplyPageSettings(const ReportGrid &grid, QPagedPaintDevice &device);
// Paints the grid on the device page by page, in the device's page layout as it stands: header
// rows on top of every page, page numbers, shrink to the paper width. Returns the page count,
// or 0 when progress (told of the pages painted) asked to stop.
int RenderReport(const ReportGrid &grid, QPagedPaintDevice &device, const WorkProgress &progress = {});
// Writes the report as a PDF file, replacing the file only once it is complete; when progress
// asks to stop, nothing is written and an existing file stays as it was.
bool WriteReportPdf(const ReportGrid &grid, const QString &path, QString *error = nullptr,
                    const WorkProgress &progress = {});

} // namespace vanteo
