#pragma once

#include <QString>
#include <QStringList>

namespace vanteo {

// The value of an arithmetic expression (decimal numbers, + - * /, parentheses) as decimal text,
// "0" put in front of a leading "."; empty when the text is not exactly one expression that
// gives a finite number (division by zero included).
QString EvaluateExpression(const QString &expression);

// True when the formula evaluates once every column reference "[title]" stands for the number 5;
// a "[" without a "]" after it makes it invalid.
bool ValidateFormula(const QString &formula);

// The formula with every reference "[title]" to one of the columns (letter case ignored)
// replaced by that column's cell text of the row, columns taken left to right.
QString SubstituteRow(const QString &formula, const QStringList &titles, const QStringList &cells);

} // namespace vanteo
