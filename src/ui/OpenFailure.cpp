#include "ui/OpenFailure.h"

#include "data/DatabaseConnection.h"

#include <QDir>
#include <QFileInfo>

namespace vanteo {

QString OpenFailureText(const DatabaseConnection &connection, const QString &path)
{
    if (!connection.refusal().isEmpty())
        return connection.refusal();
    if (connection.isServer())
        return connection.errorText();
    // The engine's own words are English and say little more.
    return QStringLiteral("无法打开数据库文件「%1」，文件可能已损坏、已被移走，或没有读写权限。")
        .arg(QDir::toNativeSeparators(QFileInfo(path).fileName()));
}

} // namespace vanteo
