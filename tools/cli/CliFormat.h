#pragma once

#include <QString>
#include <QStringList>

namespace vanteo::cli {

// Takes "--format NAME" or "--format=NAME" out of arguments. format keeps its value when the
// option is absent; false, with message set, when the option has no value or one not allowed.
bool TakeFormatOption(QStringList &arguments, const QStringList &allowed, QString &format, QString &message);

} // namespace vanteo::cli
