#pragma once

#include <QString>
#include <QStringList>

namespace vanteo {

// One record of RFC 4180 CSV, ended by "\n": a field holding a comma, a quote or a line break is
// put in quotes, with its quotes doubled.
QString CsvRecord(const QStringList &fields);

} // namespace vanteo
