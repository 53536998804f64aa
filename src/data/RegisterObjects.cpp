/*
 * Sorts a register file's schema objects into the register's own and foreign ones, comparing names
 * without case. Any foreign ones are turned into a refusal message that names at most five of
 * them, each with its kind and a cleaned, shortened name.
 */
#include "data/RegisterObjects.h"

#include <QStringList>

#include <algorithm>

namespace vanteo {

namespace {

// SQLite compares names ignoring the case of ASCII letters.
bool sameName(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isOneOf(const QString &name, std::initializer_list<const char16_t *> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char16_t *known) { return sameName(name, QString::fromUtf16(known)); });
}

bool isOurTable(const QString &name)
{
    return isOneOf(name, {u"学员管理", u"manager"});
}

bool isOwnObject(const SchemaObject &object)
{
    if (object.type == u"table") {
        // The engine's bookkeeping tables pass on their name alone.
        if (isOneOf(object.name, {u"sqlite_sequence", u"sqlite_stat1", u"sqlite_stat4"}))
            return true;
        // A virtual table of one of our names would run a module's code behind every statement.
        return isOurTable(object.name) && object.statement.trimmed().startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive);
    }
    if (object.type == u"index") {
        // Automatic indexes are accepted only on the two register tables, and the two named
        // indexes only on 学员管理.
        if (object.name.startsWith(QStringLiteral("sqlite_autoindex_"), Qt::CaseInsensitive))
            return isOurTable(object.table);
        return isOneOf(object.name, {u"学员编号索引", u"身份证号索引"}) && sameName(object.table, QStringLiteral("学员管理"));
    }
    // Triggers, views and any other kind are never the register's own.
    return false;
}

QString kindName(const QString &type)
{
    if (type == u"table")
        return QStringLiteral("表");
    if (type == u"index")
        return QStringLiteral("索引");
    if (type == u"trigger")
        return QStringLiteral("触发器");
    if (type == u"view")
        return QStringLiteral("视图");
    // An unknown kind is still named, with the generic word.
    return QStringLiteral("对象");
}

// The name as it may stand in a message: no control or layout characters, and not endless.
QString shownName(const QString &name)
{
    constexpr int MaxShown = 32;
    QString shown;
    // Only the first 32 characters are kept: a 40-character name shows those 32 followed by …, and
    // control or format characters become ?.
    for (QChar c : name.left(MaxShown)) {
        const QChar::Category category = c.category();
        shown += (category == QChar::Other_Control || category == QChar::Other_Format) ? QChar(u'?') : c;
    }
    return name.size() > MaxShown ? shown + QStringLiteral("…") : shown;
}

} // namespace

std::optional<QString> RefusedRegisterObjects(const QList<SchemaObject> &objects)
{
    constexpr int MaxNamed = 5;
    QStringList named;
    int foreign = 0;
    for (const SchemaObject &object : objects) {
        if (isOwnObject(object))
            continue;
        // Every foreign object is counted, but only the first five are named: seven give five
        // names followed by " 等 7 项".
        if (++foreign <= MaxNamed)
            named.append(kindName(object.type) + u' ' + shownName(object.name));
    }
    if (foreign == 0)
        return std::nullopt;
    QString found = named.join(QStringLiteral("、"));
    if (foreign > MaxNamed)
        found += QStringLiteral(" 等 %1 项").arg(foreign);
    return QStringLiteral("该数据库含有本软件不使用的内容（%1），可能会改动或泄露数据，已拒绝打开. 请改用本软件建立或备份的数据库.")
        .arg(found);
}

} // namespace vanteo
