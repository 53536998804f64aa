#pragma once

#include <QString>

class QWidget;

namespace vanteo {

// Asks the operator whether the old program's register at path is to be converted, converts it
// in place on Yes and reports what went wrong otherwise. True when path now holds a register of
// our own; false leaves the file exactly as it was.
bool OfferLegacyConversion(QWidget *parent, const QString &path);

} // namespace vanteo
