/*
 * Creates a new intake on the server of the current register and returns the new intake's address.
 * It checks the name, connects, looks for a duplicate and then creates, in that order, and each
 * step that fails sets *message and returns nothing.
 */
#include "maintenance/NewIntake.h"

#include "data/DatabaseConnection.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"

#include <QSqlDatabase>

namespace vanteo {

std::optional<QString> MakeIntakeBeside(const QString &currentAddress, const QString &name, QString *message)
{
    const QString intake = name.trimmed();
    if (!RegisterAddress::isUsableIntakeName(intake)) {
        *message = QStringLiteral("「%1」不能作为年级的名称，请重新命名.").arg(intake);
        return std::nullopt;
    }
    const RegisterAddress current = RegisterAddress::parse(currentAddress);
    DatabaseConnection server;
    // The server is opened from the server part of the current address, parsed as an address of
    // its own; an address that is not a server's stops here.
    if (!current.isServer() || !server.open(RegisterAddress::parse(current.server()))) {
        *message = QStringLiteral("连接不上服务器，没有新建年级「%1」：%2").arg(intake, server.errorText());
        return std::nullopt;
    }
    QSqlDatabase db = server.database();
    // The duplicate is looked for before creating, so the clerk gets its own message rather than
    // the create's error.
    if (IntakeExists(db, intake)) {
        *message = QStringLiteral("服务器上已经有年级「%1」，请重新命名.").arg(intake);
        return std::nullopt;
    }
    QString error;
    if (!CreateIntake(server, intake, true, &error)) {
        *message = QStringLiteral("服务器上没有新建年级「%1」：%2").arg(intake, error);
        return std::nullopt;
    }
    // The new address joins the same server and the trimmed name.
    return RegisterAddress::intake(current.server(), intake).text();
}

} // namespace vanteo
