/*
 * Opens the register named by one command-line argument, checking in order that it parses, that a
 * server address names an intake, and that a file address names an existing file, before calling
 * open. Each failure writes one line on stderr through Fail, chosen by which step went wrong, and
 * the function returns false so the caller can return its failure status.
 */
#include "CliRegister.h"

#include "CliOutput.h"

#include "data/DatabaseConnection.h"
#include "data/RegisterAddress.h"

#include <QDir>
#include <QFileInfo>

namespace vanteo::cli {

bool OpenRegisterArgument(const QString &argument, DatabaseConnection &connection)
{
    const RegisterAddress address = RegisterAddress::parse(argument);
    if (!address.isValid()) {
        // An invalid address with an empty error text still gets a message.
        Fail(address.error().isEmpty() ? QStringLiteral("登记册没有写明 / no register given") : address.error());
        return false;
    }
    if (address.isServer() && address.intake().isEmpty()) {
        Fail(QStringLiteral("服务器地址里要写上年级：…?intake=年级 / the address needs ?intake=NAME"));
        return false;
    }
    // The native-separator form is used only in messages; the parse, the file check and the open
    // all use the argument as given.
    const QString shown = QDir::toNativeSeparators(argument);
    // Checking for the file before opening gives a missing file its own message instead of the
    // generic open failure.
    if (!address.isServer() && !QFileInfo(argument).isFile()) {
        Fail(QStringLiteral("找不到登记册文件「%1」 / register file not found").arg(shown));
        return false;
    }
    if (connection.open(address))
        return true;
    // A server gets the connection's own error text; a file gets the connection's refusal with the
    // path, or the generic damaged-or-not-a-register line when there is no refusal.
    if (address.isServer())
        Fail(connection.errorText());
    else if (!connection.refusal().isEmpty())
        Fail(QStringLiteral("「%1」：%2").arg(shown, connection.refusal()));
    else
        Fail(QStringLiteral("无法打开登记册「%1」：文件已损坏或不是登记册 / cannot open the register").arg(shown));
    return false;
}

} // namespace vanteo::cli
