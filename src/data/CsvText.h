#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace vanteo {

// One record of RFC 4180 CSV, ended by "\n": a field holding a comma, a quote or a line break is
// put in quotes, with its quotes doubled.
QString CsvRecord(const QStringList &fields);

// A spreadsheet program opening a CSV file runs a cell that starts with =, +, -, @, a tab or a
// carriage return as a formula. A cell of ours that starts so (after any apostrophes) gets one
// apostrophe in front, which makes the spreadsheet show it as text; a plain number such as a
// refund "-200" or "-20.5" is left as it is.
QString WithFormulaGuard(const QString &cell);
// The cell as it was before WithFormulaGuard: one leading apostrophe less when apostrophes lead
// to one of those characters, otherwise the cell unchanged. UTF-8 bytes or text alike.
QByteArrayView WithoutFormulaGuard(QByteArrayView utf8);
QStringView WithoutFormulaGuard(QStringView cell);

} // namespace vanteo
