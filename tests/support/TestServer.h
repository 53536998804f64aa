#pragma once

#include <QString>

namespace vanteo::test {

// The private PostgreSQL server the test run started (tests/support/private-postgres), as an
// address without intake; empty when this test was not given one.
QString TestServerAddress();
// The address of an intake that does not exist yet on the test server, under a name no other
// case of any test uses (MakeRegister makes it).
QString NewIntakeAddress(const QString &prefix = QStringLiteral("年级"));
// The address of a new, empty intake on the test server holding the template's two accounts,
// under a name no other case of any test uses. Fails the test when it cannot be made.
QString FreshIntake(const QString &prefix = QStringLiteral("年级"));
// Whether the scenario tests of this process run on a server register instead of a file
// (VANTEO_TEST_ENGINE=server, set by CTest for the server run of a test program).
bool ScenariosOnServer();
class TestRunDirectory;
// The register a scenario test works on: the file of that name in the run directory, or, when
// the scenarios run on a server, a new intake address with the test server written into the run
// directory's settings file so that the login window lists it.
QString ScenarioRegister(const TestRunDirectory &run, const QString &fileName);

} // namespace vanteo::test
