#pragma once

#include "data/WorkProgress.h"
#include "reports/ReportGrid.h"
#include "reports/ReportRequest.h"

#include <optional>

namespace vanteo {

// The report grid for the request over the source's rows: title, date line, header, one row
// per list row, computed columns, totals or statistics, rules, colours, frame bars, remark and
// page settings. std::nullopt when the source is not a report-style list, or when progress asked
// to stop (it is told of the rows copied and computed).
std::optional<ReportGrid> BuildReport(const ReportRequest &request, const ReportSource &source, const WorkProgress &progress = {});

} // namespace vanteo
