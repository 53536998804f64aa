/*
 * Finds the test run's PostgreSQL server through the file named by VANTEO_TEST_SERVER_FILE and
 * hands out intake addresses on it. NewIntakeAddress only builds a fresh name. FreshIntake also
 * connects to the server and creates the intake. ScenarioRegister uses VANTEO_TEST_ENGINE to
 * choose between a file in the run directory and a new intake. Failures are reported through
 * QTest::qFail and come back as an empty address.
 */
#include "support/TestServer.h"

#include "data/DatabaseConnection.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"
#include "data/SettingsFile.h"
#include "support/TestRunDirectory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>
#include <QUuid>

namespace vanteo::test {

QString TestServerAddress()
{
    QFile file(qEnvironmentVariable("VANTEO_TEST_SERVER_FILE"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The file holds the address as text, and trimming drops a trailing newline.
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString NewIntakeAddress(const QString &prefix)
{
    const QString server = TestServerAddress();
    if (server.isEmpty()) {
        QTest::qFail("no test server: run the test through ctest, which starts one", __FILE__, __LINE__);
        return {};
    }
    // Twelve hex digits of a new UUID follow the prefix, which makes it unlikely that two cases or
    // programs pick the same intake name.
    return RegisterAddress::intake(server, prefix + QUuid::createUuid().toString(QUuid::Id128).left(12)).text();
}

QString FreshIntake(const QString &prefix)
{
    const RegisterAddress address = RegisterAddress::parse(NewIntakeAddress(prefix));
    DatabaseConnection connection;
    QString error;
    // The connection goes to the server's address alone, because the intake does not exist yet.
    // Both error texts are joined into one failure message.
    if (!connection.open(RegisterAddress::parse(address.server())) || !CreateIntake(connection, address.intake(), true, &error)) {
        QTest::qFail(qPrintable(connection.errorText() + error), __FILE__, __LINE__);
        return {};
    }
    return address.text();
}

bool ScenariosOnServer()
{
    return qEnvironmentVariable("VANTEO_TEST_ENGINE") == u"server";
}

QString ScenarioRegister(const TestRunDirectory &run, const QString &fileName)
{
    if (!ScenariosOnServer())
        return run.filePath(fileName);
    // The server address is written under 服务器/地址1 in the run directory's Dorvik.ini, so the login
    // window lists it.
    if (!SettingsFile(run.filePath(QStringLiteral("Dorvik.ini"))).write(u"服务器", u"地址1", TestServerAddress()))
        QTest::qFail("cannot write the settings file", __FILE__, __LINE__);
    return NewIntakeAddress();
}

} // namespace vanteo::test
