#pragma once

#include <QString>

namespace vanteo {

class ReportListModel;

// The save dialog's choices for an export.
QString ExportFileFilter();

// Writes every row of the list, with its column titles (hidden columns included) in the first
// row and every cell as the text the list shows, to a workbook at path: .xlsx when the path ends
// so, otherwise .xls. The file appears only when complete; an existing one is replaced then.
// False with a reason when it cannot be written.
bool ExportList(const ReportListModel &list, const QString &path, QString *error);

} // namespace vanteo
