#pragma once

// Checks shared by the report grid tests: failure messages that name cells, and pictures of
// the rules.
#include "reports/ReportGrid.h"

#include <QStringList>
#include <QTest>
#include <QVariant>

namespace vanteo {
// Readable failure messages for ranges.
inline char *toString(const ReportRange &range)
{
    return QTest::toString(QStringLiteral("(%1,%2,%3,%4)").arg(range.row).arg(range.column).arg(range.rows).arg(range.columns));
}
} // namespace vanteo

namespace vanteo::test {

inline QString At(int row, int column)
{
    return QStringLiteral("(%1,%2)").arg(row).arg(column);
}

// Collects every mismatch of a cell-by-cell comparison, so one failure lists them all.
struct Checks
{
    template <typename T>
    void equal(const QString &what, const T &actual, const T &expected)
    {
        if (!(actual == expected)) {
            failures << QStringLiteral("%1: got %2, want %3")
                            .arg(what, QVariant::fromValue(actual).toString(),
                                 QVariant::fromValue(expected).toString());
        }
    }
    void equal(const QString &what, const QString &actual, const char *expected)
    {
        equal(what, actual, QString::fromUtf8(expected));
    }
    void mergeIs(const ReportGrid &grid, int row, int column, const ReportRange &expected)
    {
        const ReportRange *merge = grid.mergeAt(row, column);
        if (merge == nullptr)
            failures << QStringLiteral("%1: no merge").arg(At(row, column));
        else if (!(*merge == expected))
            failures << QStringLiteral("%1: merged (%2,%3,%4,%5), want (%6,%7,%8,%9)")
                            .arg(At(row, column))
                            .arg(merge->row).arg(merge->column).arg(merge->rows).arg(merge->columns)
                            .arg(expected.row).arg(expected.column).arg(expected.rows).arg(expected.columns);
    }
    // A rule between two cells is held by both; a rule only one of them holds is a fault too.
    bool ruleRightOf(const ReportGrid &grid, int row, int column)
    {
        const bool right = grid.cell(row, column).rules & RuleRight;
        const bool left = grid.cell(row, column + 1).rules & RuleLeft;
        if (right != left)
            failures << QStringLiteral("rule between %1 and %2 held by one cell only").arg(At(row, column), At(row, column + 1));
        return right;
    }
    bool ruleBelow(const ReportGrid &grid, int row, int column)
    {
        const bool bottom = grid.cell(row, column).rules & RuleBottom;
        const bool top = grid.cell(row + 1, column).rules & RuleTop;
        if (bottom != top)
            failures << QStringLiteral("rule between %1 and %2 held by one cell only").arg(At(row, column), At(row + 1, column));
        return bottom;
    }
    QString report() const { return failures.join(QLatin1Char('\n')); }

    QStringList failures;
};

#define VERIFY_CHECKS(checks) QVERIFY2((checks).failures.isEmpty(), qPrintable((checks).report()))

// Each cell's rules as one hex digit (1 left, 2 top, 4 right, 8 bottom), rows split by "/".
inline QString RulePicture(const ReportGrid &grid)
{
    QStringList rows;
    for (int r = 1; r <= grid.rowCount(); ++r) {
        QString row;
        for (int c = 1; c <= grid.columnCount(); ++c)
            row += QString::number(grid.cell(r, c).rules, 16);
        rows << row;
    }
    return rows.join(QLatin1Char('/'));
}

// Every edge whose rule only one of its two cells holds.
inline QStringList OneSidedRules(const ReportGrid &grid)
{
    QStringList found;
    for (int r = 1; r <= grid.rowCount(); ++r) {
        for (int c = 1; c <= grid.columnCount(); ++c) {
            const int rules = grid.cell(r, c).rules;
            if (c < grid.columnCount() && bool(rules & RuleRight) != bool(grid.cell(r, c + 1).rules & RuleLeft))
                found << QStringLiteral("right of ") + At(r, c);
            if (r < grid.rowCount() && bool(rules & RuleBottom) != bool(grid.cell(r + 1, c).rules & RuleTop))
                found << QStringLiteral("below ") + At(r, c);
        }
    }
    return found;
}

} // namespace vanteo::test
