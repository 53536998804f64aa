/*
 * Builds the parameterised selects behind the query bar: a loose LIKE search and a date range,
 * each over the trainee table in 编号 order. A column name is checked against the allowed list
 * before it goes into the statement text. The search text and the dates travel only as bound
 * values.
 */
#include "register/StudentQuery.h"

#include "data/Conversions.h"
#include "data/DatabaseConnection.h"

#include <algorithm>

namespace vanteo {

QString FuzzyPattern(const QString &text)
{
    // An empty text passes too, since all_of is true over no characters, so it matches any value.
    if (std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; }))
        return QStringLiteral("%%");
    QString pattern = QStringLiteral("%");
    // Whole characters: a pair of surrogates stays together.
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Example: "ab c" gives "%a%b%%%c%%"; the repeated % match the same as a single one.
        if (text[i] == u' ') {
            pattern += QStringLiteral("%%");
            continue;
        }
        pattern += text[i];
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            pattern += text[++i];
        pattern += u'%';
    }
    return pattern + u'%';
}

std::optional<QueryStatement> FuzzyQuery(const DatabaseConnection &connection, const QString &column,
                                         const QString &searchText, const QStringList &allowedColumns)
{
    if (!allowedColumns.contains(column))
        return std::nullopt;
    return QueryStatement{
        QStringLiteral("select * from 学员管理 where %1 order by 编号").arg(connection.likeCondition(column)),
        {FuzzyPattern(searchText)}};
}

std::optional<QueryStatement> DateRangeQuery(const QString &column, const QDate &from, const QDate &to,
                                             const QStringList &allowedColumns)
{
    if (!allowedColumns.contains(column))
        return std::nullopt;
    const QString name = DatabaseConnection::quoteName(column);
    return QueryStatement{QStringLiteral("select * from 学员管理 where %1 >= ? and %1 <= ? order by 编号").arg(name),
                          {DateText(from), DateText(to)}};
}

} // namespace vanteo
