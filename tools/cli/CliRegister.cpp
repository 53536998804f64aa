#include "CliRegister.h"

#include "CliOutput.h"

#include "data/DatabaseConnection.h"

#include <QDir>
#include <QFileInfo>

namespace vanteo::cli {

bool OpenRegisterArgument(const QString &argument, DatabaseConnection &connection)
{
    const QString shown = QDir::toNativeSeparators(argument);
    if (!QFileInfo(argument).isFile()) {
        Fail(QStringLiteral("找不到登记册文件「%1」 / register file not found").arg(shown));
        return false;
    }
    if (connection.open(argument))
        return true;
    if (!connection.refusal().isEmpty())
        Fail(QStringLiteral("「%1」：%2").arg(shown, connection.refusal()));
    else
        Fail(QStringLiteral("无法打开登记册「%1」：文件已损坏或不是登记册 / cannot open the register").arg(shown));
    return false;
}

} // namespace vanteo::cli
