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

} // namespace vanteo::test
