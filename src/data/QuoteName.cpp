// DatabaseConnection::quoteName stands apart from the connection so that the build tool writing
// the register schema (tools/make_register_schema.cpp) quotes names the same way without
// linking the engines.
#include "data/DatabaseConnection.h"

namespace vanteo {

QString DatabaseConnection::quoteName(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace vanteo
