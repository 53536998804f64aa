#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

namespace vanteo {

class DatabaseConnection;

// The LIKE pattern of a loose search: "%", then each character of the text followed by "%",
// then "%"; a space becomes "%"; a text of spaces only, or none, gives "%%". Typed "%" and "_"
// keep their LIKE meaning.
QString FuzzyPattern(const QString &text);

struct QueryStatement
{
    QString text;
    QVariantList values;
};

// The select of every trainee whose column is LIKE the pattern of the search text, in the order
// the trainees were added. Nothing when the column is not one of the allowed names: only names
// from the chooser's list are ever put into a statement.
std::optional<QueryStatement> FuzzyQuery(const DatabaseConnection &connection, const QString &column,
                                         const QString &searchText, const QStringList &allowedColumns);
// The same for a date column lying between two dates (DateText), both included, compared as text.
std::optional<QueryStatement> DateRangeQuery(const QString &column, const QDate &from, const QDate &to,
                                             const QStringList &allowedColumns);

} // namespace vanteo
