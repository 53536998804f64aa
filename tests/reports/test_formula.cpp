// Formula columns: evaluation, validation and putting a row's values in.
#include "reports/Formula.h"

#include <QTest>

using namespace vanteo;

class TestFormula : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs an expression with the text EvaluateExpression should return; an empty
    // expected value marks input it refuses, such as a division by zero, an unclosed parenthesis
    // or any letters.
    void evaluate_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("value");
        QTest::newRow("product") << QStringLiteral("300*2") << QStringLiteral("600");
        QTest::newRow("nested parentheses") << QStringLiteral("((1+2)*(3+4))/7") << QStringLiteral("3");
        QTest::newRow("fraction below one") << QStringLiteral("1/4") << QStringLiteral("0.25");
        // Worked: 5*12*65 = 3900, 3900/11 = 354.5454…, minus 5 gives 349.5454…, written with
        // fifteen significant digits; the spaces around the terms are accepted.
        QTest::newRow("the window's example") << QStringLiteral(" 5*12*(52+13)/(14-3)- 5") << QStringLiteral("349.545454545455");
        QTest::newRow("negative") << QStringLiteral("2-5") << QStringLiteral("-3");
        QTest::newRow("division by zero") << QStringLiteral("1/0") << QString();
        QTest::newRow("unclosed parenthesis") << QStringLiteral("2*(3+4") << QString();
        // A comma is not read as a thousands separator, so text such as 1,200 taken from a cell
        // cannot be evaluated.
        QTest::newRow("thousands comma is two expressions") << QStringLiteral("1,200*2") << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("text") << QStringLiteral("abc") << QString();
        QTest::newRow("chinese") << QStringLiteral("约1500*2") << QString();
    }

    void evaluate()
    {
        QFETCH(QString, expression);
        QFETCH(QString, value);
        QCOMPARE(EvaluateExpression(expression), value);
    }

    // ValidateFormula takes only the formula, with no column titles, so it can check bracket and
    // parenthesis pairing but cannot tell whether a referenced column exists.
    void validate_data()
    {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<bool>("valid");
        QTest::newRow("reference times two") << QStringLiteral("[交费金额]*2") << true;
        QTest::newRow("two references") << QStringLiteral("[第一列]*12*(52+13)/(14-3)-[第三列]") << true;
        QTest::newRow("bracket never closed") << QStringLiteral("[交费金额*2") << false;
        QTest::newRow("closing before opening") << QStringLiteral("]a[*2") << false;
        QTest::newRow("unclosed parenthesis") << QStringLiteral("2*(3+4") << false;
        QTest::newRow("unknown reference still counts as 5") << QStringLiteral("[没有这一列]+1") << true;
    }

    void validate()
    {
        QFETCH(QString, formula);
        QFETCH(bool, valid);
        QCOMPARE(ValidateFormula(formula), valid);
    }

    // SubstituteRow replaces each [title] with the cell at that title's position in the row;
    // titles and cells are matched by index.
    void substitute()
    {
        const QStringList titles{QStringLiteral("序号"), QStringLiteral("交费金额"), QStringLiteral("Fee")};
        QCOMPARE(EvaluateExpression(SubstituteRow(QStringLiteral("[交费金额]*2"), titles, {"1", "300", "7"})), QStringLiteral("600"));
        // The trailing empty cells are never referenced, so they do not stop the substitution.
        QCOMPARE(EvaluateExpression(SubstituteRow(QStringLiteral("[序号]*10"), titles, {"3", "", ""})), QStringLiteral("30"));
        // Title matching ignores case: both fee and FEE resolve to the Fee column and take its
        // cell text 7 as it stands.
        QCOMPARE(SubstituteRow(QStringLiteral("[fee]+[FEE]"), titles, {"1", "2", "7"}), QStringLiteral("7+7"));
        // A reference to no printed column, or a cell that is not a number, leaves the cell empty.
        QCOMPARE(EvaluateExpression(SubstituteRow(QStringLiteral("[学杂费]*2"), titles, {"1", "2", "3"})), QString());
        // The cell text 1,200 is put in unchanged, giving 1,200*2, which EvaluateExpression
        // refuses just as in the comma row of evaluate_data.
        QCOMPARE(EvaluateExpression(SubstituteRow(QStringLiteral("[交费金额]*2"), titles, {"1", "1,200", "3"})), QString());
    }
};

// No widget is created here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFormula)
#include "test_formula.moc"
