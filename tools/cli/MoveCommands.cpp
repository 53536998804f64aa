// push and pull: a register file into a new intake on a server, and back.
#include "CliCommands.h"
#include "CliOutput.h"
#include "CliRegister.h"

#include "data/DatabaseConnection.h"
#include "data/RegisterAddress.h"
#include "ledger/WholeRegisterCopy.h"

#include <QDir>

namespace vanteo::cli {

// Runs push: argument order is checked on the raw text before anything is opened, the first must
// not look like a server and the second must parse as one. The file is opened only to prove it is
// a register.
int RunPush(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return UsageError("push", QStringLiteral("需要一个登记册文件和一个服务器上的年级 / a file and a server register expected"));
    const RegisterAddress target = RegisterAddress::parse(arguments[1]);
    if (RegisterAddress::looksLikeServer(arguments[0]) || !target.isServer())
        return UsageError("push", QStringLiteral("先写登记册文件，再写服务器上的年级 / the file first, then the server register"));
    // A parse failure reports its own error; a valid server address without an intake gets the
    // intake message.
    if (!target.isValid() || target.intake().isEmpty())
        return Fail(target.isValid() ? QStringLiteral("服务器地址里要写上年级：…?intake=年级") : target.error());
    DatabaseConnection source;
    if (!OpenRegisterArgument(arguments[0], source))
        return Failed;
    // The connection served only as a check; the copy is given the two paths, not this connection.
    source.close();
    QString error;
    // The ledger's entries belong to the register and go with it, in the same transaction.
    if (!CopyWholeRegisterToIntake(arguments[0], arguments[1], &error))
        return Fail(QStringLiteral("没有复制到年级「%1」：%2").arg(target.intake(), error));
    WriteOut(QStringLiteral("已复制到年级「%1」，读回核对无误\n").arg(target.intake()));
    return Done;
}

// Runs pull: the first argument must look like a server and the second must not, then the server
// intake is opened as a check and closed before the copy, which works from the two paths.
int RunPull(const QStringList &arguments)
{
    if (arguments.size() != 2)
        return UsageError("pull", QStringLiteral("需要一个服务器上的年级和一个登记册文件 / a server register and a file expected"));
    if (!RegisterAddress::looksLikeServer(arguments[0]) || RegisterAddress::looksLikeServer(arguments[1]))
        return UsageError("pull", QStringLiteral("先写服务器上的年级，再写登记册文件 / the server register first, then the file"));
    DatabaseConnection source;
    if (!OpenRegisterArgument(arguments[0], source))
        return Failed;
    source.close();
    QString error;
    // The native form of the path is only for messages; the copy gets the argument as typed.
    const QString shown = QDir::toNativeSeparators(arguments[1]);
    if (!CopyWholeRegisterToFile(arguments[0], arguments[1], &error))
        return Fail(QStringLiteral("没有写成文件「%1」：%2").arg(shown, error));
    WriteOut(QStringLiteral("已写入「%1」，读回核对无误\n").arg(shown));
    return Done;
}

} // namespace vanteo::cli
