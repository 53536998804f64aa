// Accounts changed at two desks: a change goes through only on the account as this desk listed
// it. On a register file, and on the test server as test_account_changes_server.
#include "accounts/AccountStore.h"
#include "accounts/PasswordDigest.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"
#include "support/TestServer.h"
#include "support/TestStep.h"

#include <QTest>

#include <memory>

using namespace vanteo;
using Change = AccountStore::Change;
using Removal = AccountStore::Removal;

namespace {

// The template's operator account.
constexpr qint64 Operator = 26;
// The template's administrator account, passed to remove as the account that does the removing.
constexpr qint64 Administrator = 24;

// One desk: its own connection to the shared register file, with a RecordSet and an AccountStore
// on it. records is declared after connection, so it is built after it. The store is made in the
// body, after the connection was opened.
struct Desk
{
    DatabaseConnection connection;
    RecordSet records{connection};
    std::unique_ptr<AccountStore> store;
    explicit Desk(const QString &path)
    {
        TEST_SETUP(connection.open(path));
        store = std::make_unique<AccountStore>(connection, records);
    }
};

} // namespace

class TestAccountChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row names what desk B does to the operator account between A's listing and A's change,
    // and whether A's change must then be refused.
    void changeGoesThroughOnlyOnTheListedAccount_data()
    {
        QTest::addColumn<QString>("otherDesk");
        QTest::addColumn<bool>("refused");
        QTest::newRow("nobody else") << "" << false;
        QTest::newRow("password changed by B") << "password" << true;
        QTest::newRow("renamed by B") << "rename" << true;
        QTest::newRow("rights changed by B") << "rights" << true;
        // Wrong passwords typed at a login are no change of the account.
        QTest::newRow("failed login at B") << "failure" << false;
    }
    void changeGoesThroughOnlyOnTheListedAccount()
    {
        QFETCH(QString, otherDesk);
        QFETCH(bool, refused);
        // Each row runs twice, once for a password change and once for a removal. Each pass gets a
        // fresh register, so the first pass leaves nothing behind for the second.
        for (const bool removing : {false, true}) {
            test::TestRunDirectory run;
            const QString path = test::ScenarioRegister(run, QStringLiteral("a.mdb"));
            QVERIFY(test::MakeRegister(path));
            Desk a(path), b(path);
            // The operator's version as A listed it, taken before B acts. A's change is checked
            // against this text.
            const QString shown = a.store->versions().value(Operator);
            QVERIFY(!shown.isEmpty());
            if (otherDesk == u"password")
                QCOMPARE(b.store->changePassword(Operator, PasswordHash(QStringLiteral("b-desk"))), Change::Done);
            else if (otherDesk == u"rename")
                QVERIFY(b.connection.execute(QStringLiteral("update manager set 用户名 = '会计' where 编号 = ?"), {Operator}));
            else if (otherDesk == u"rights")
                QVERIFY(b.connection.execute(QStringLiteral("update manager set 权限 = 1 where 编号 = ?"), {Operator}));
            else if (otherDesk == u"failure")
                QCOMPARE(b.store->recordFailure(QStringLiteral("123")), 1);
            // B's version after its own step, so a refused change can be shown to leave the
            // account exactly as B left it.
            const QString afterB = b.store->versions().value(Operator);

            if (removing) {
                // A refused removal keeps the account, so the account is still among the versions
                // exactly when the row says refused.
                QCOMPARE(a.store->remove(Operator, Administrator, shown), refused ? Removal::ChangedElsewhere : Removal::Allowed);
                QCOMPARE(a.store->versions().contains(Operator), refused);
            } else {
                QCOMPARE(a.store->changePassword(Operator, PasswordHash(QStringLiteral("a-desk")), shown),
                         refused ? Change::ChangedElsewhere : Change::Done);
                // The new password works only when the change went through. When it was refused,
                // the version stays at B's.
                QCOMPARE(a.store->passwordMatches(Operator, QStringLiteral("a-desk")), !refused);
                if (refused)
                    QCOMPARE(a.store->versions().value(Operator), afterB);
            }
            // No transaction is left open: B writes on.
            QVERIFY(b.store->add(QStringLiteral("出纳"), PasswordHash(QStringLiteral("p")), AccountRole::Operator));
        }
    }
};

// The GUI-less main is enough, since these checks open no window.
QTEST_GUILESS_MAIN(TestAccountChanges)
#include "test_account_changes.moc"
