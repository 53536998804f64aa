#pragma once

#include "reports/ReportGrid.h"

class QPrintPreviewDialog;
class QWidget;

namespace vanteo {

// Title of the preview window.
inline const QString ReportPreviewTitle = QStringLiteral("打印预览");

// Opens the preview of the report non-modally and returns at once. The preview owns its grid,
// pages, zooms and prints it, can save it as a PDF file, and deletes itself when closed.
QPrintPreviewDialog *ShowReportPreview(ReportGrid grid, QWidget *parent = nullptr);

} // namespace vanteo
