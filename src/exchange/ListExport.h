#pragma once

#include "data/WorkProgress.h"

#include <QString>

namespace vanteo {

class RecordListModel;

// The save dialog's choices for an export.
QString ExportFileFilter();

// Writes every row of the list, with its column titles (hidden columns included) in the first
// row and every cell as the text the list shows, to a workbook at path: .xlsx when the path ends
// so, otherwise .xls. The file appears only when complete; an existing one is replaced then.
// False with a reason when it cannot be written. progress is told of the rows handled; when
// it returns false the export stops and writes nothing (an existing file stays as it was).
bool ExportList(const RecordListModel &list, const QString &path, QString *error,
                const WorkProgress &progress = {});

} // namespace vanteo
