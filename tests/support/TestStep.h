#pragma once

// Checks inside test helpers. QVERIFY returns from the function it stands in, so inside a helper
// it would end only the helper and the test would go on past the failure. Helpers return bool
// instead, checking with TEST_REQUIRE, and the test calls them in QVERIFY:
//     QVERIFY(test::MakeRegister(path));

#include <QTest>

// Records the failure as QVERIFY2 would and returns false from the helper.
#define TEST_REQUIRE(statement, description)                                                                   \
    do {                                                                                                       \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, description, __FILE__, __LINE__))       \
            return false;                                                                                      \
    } while (false)

// For a fixture's constructor, or a helper that returns a value, where no false can be passed
// on: a failed setup ends the test program, so no case goes on with a fixture that is not there.
#define TEST_SETUP(statement)                                                                                  \
    do {                                                                                                       \
        if (!QTest::qVerify(static_cast<bool>(statement), #statement, "", __FILE__, __LINE__))                \
            qFatal("the fixture could not be set up: %s", #statement);                                         \
    } while (false)
