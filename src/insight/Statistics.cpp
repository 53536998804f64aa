/*
 * Tallies trainee rows into counts for all trainees and for each group of four dimensions, then
 * turns a tally into flat report lines. addTrainee builds one trainee's GroupCounts and adds it to
 * the total and to exactly one group per dimension. add merges tallies, so registers can be
 * tallied apart and combined. StatisticsLines walks dimensions in enum order and groups in
 * code-point order, and pairs each measure name with its value by position.
 */
#include "insight/Statistics.h"

#include "data/Conversions.h"
#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"
#include "insight/TraineeDates.h"

#include <algorithm>

namespace vanteo {

namespace {

const QString &emptyGroup()
{
    static const QString text = QStringLiteral("（空）");
    return text;
}

QString groupOf(QStringView text)
{
    // Empty cells share one （空） group instead of a group keyed by the empty string.
    return text.isEmpty() ? emptyGroup() : text.toString();
}

QString monthOf(QStringView text)
{
    const TraineeDate date = ReadTraineeDate(text);
    // Empty and unreadable registration dates both land in （无效日期）. A valid date becomes a
    // zero-padded four-digit year and a two-digit month joined by a hyphen, so month keys sort in
    // time order as text.
    if (!date.isValid())
        return QStringLiteral("（无效日期）");
    return QStringLiteral("%1-%2").arg(date.date.year(), 4, 10, QChar(u'0')).arg(date.date.month(), 2, 10, QChar(u'0'));
}

// Code point order: UTF-16 order puts characters beyond U+FFFF (surrogates) before U+E000-U+FFFF.
bool codePointLess(const QString &a, const QString &b)
{
    // Each string is expanded to UCS-4 so that a surrogate pair compares as the single code point
    // it encodes.
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

QString number(qint64 value)
{
    return QString::number(value);
}

} // namespace

void GroupCounts::add(const GroupCounts &other)
{
    count += other.count;
    fee += other.fee;
    miscFee += other.miscFee;
    issued += other.issued;
    for (int i = 0; i < StageCount; ++i) {
        appointed[i] += other.appointed[i];
        passed[i] += other.passed[i];
    }
}

QString DimensionText(Dimension dimension)
{
    switch (dimension) {
    case Dimension::All: return QStringLiteral("全部");
    case Dimension::Vehicle: return QStringLiteral("车型");
    case Dimension::Instructor: return QStringLiteral("教练员");
    case Dimension::Recruiter: return QStringLiteral("招生员");
    case Dimension::Month: return QStringLiteral("登记月份");
    }
    return {};
}

void StatisticsTally::addTrainee(const TraineeCells &cells)
{
    const TraineeColumnPlaces &at = Columns();
    GroupCounts counts;
    // Each trainee counts once. The fees go through TextToInt, and issued, appointed and passed
    // are 1 exactly when the cell is not empty, whatever text it holds.
    counts.count = 1;
    counts.fee = TextToInt(cells[at.fee]);
    counts.miscFee = TextToInt(cells[at.miscFee]);
    counts.issued = cells[at.issued].isEmpty() ? 0 : 1;
    const auto &stages = Stages();
    for (int i = 0; i < StageCount; ++i) {
        counts.appointed[i] = cells[stages[i].appointment].isEmpty() ? 0 : 1;
        counts.passed[i] = cells[stages[i].pass].isEmpty() ? 0 : 1;
    }
    all.add(counts);
    // groups has no map for All, so each dimension's map sits at its enum value minus one.
    groups[int(Dimension::Vehicle) - 1][groupOf(cells[at.vehicle])].add(counts);
    groups[int(Dimension::Instructor) - 1][groupOf(cells[at.instructor])].add(counts);
    groups[int(Dimension::Recruiter) - 1][groupOf(cells[at.recruiter])].add(counts);
    groups[int(Dimension::Month) - 1][monthOf(cells[at.registered])].add(counts);
}

void StatisticsTally::add(const StatisticsTally &other)
{
    all.add(other.all);
    for (std::size_t d = 0; d < groups.size(); ++d) {
        for (auto it = other.groups[d].cbegin(); it != other.groups[d].cend(); ++it)
            groups[d][it.key()].add(it.value());
    }
}

bool TallyRegister(DatabaseConnection &connection, StatisticsTally &tally)
{
    // Only the columns the figures read.
    const TraineeColumnPlaces &at = Columns();
    // Only these columns and the stage columns below are fetched. A measure that reads another
    // column needs that column added here.
    QList<int> columns{at.vehicle, at.instructor, at.recruiter, at.registered, at.fee, at.miscFee, at.issued};
    for (const StageColumns &stage : Stages())
        columns << stage.appointment << stage.pass;
    RecordSet records(connection);
    // Rows are added on top of whatever the tally already holds, so several registers can share
    // one tally.
    if (!OpenTrainees(records, columns))
        return false;
    for (records.moveFirst(); !records.atEnd(); records.moveNext())
        tally.addTrainee(CellsOf(records, columns));
    return true;
}

QString RateText(qint64 passed, qint64 appointed)
{
    if (appointed <= 0)
        return {};
    // Tenths of a percent, rounded half up in whole numbers (both counts are never negative).
    const qint64 tenths = (passed * 2000 + appointed) / (2 * appointed);
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

QStringList MeasureNames(Dimension dimension)
{
    QStringList names;
    const auto &stages = Stages();
    // Each case must give the same number and order of entries as the matching case in
    // MeasureValues, because StatisticsLines pairs the two lists by index.
    switch (dimension) {
    case Dimension::All:
        names = {QStringLiteral("人数"), QStringLiteral("交费金额合计"), QStringLiteral("学杂费合计"), QStringLiteral("出证人数")};
        for (const StageColumns &stage : stages)
            names << stage.stage + QStringLiteral("预约人数") << stage.stage + QStringLiteral("合格人数")
                  << stage.stage + QStringLiteral("合格率");
        break;
    case Dimension::Vehicle:
        names = {QStringLiteral("人数"), QStringLiteral("交费金额合计")};
        for (const StageColumns &stage : stages)
            names << stage.stage + QStringLiteral("合格人数");
        break;
    case Dimension::Instructor:
        names = {QStringLiteral("人数"), QStringLiteral("场地合格人数"), QStringLiteral("路考合格人数"),
                 QStringLiteral("场地合格率"), QStringLiteral("路考合格率")};
        break;
    case Dimension::Recruiter:
    case Dimension::Month:
        names = {QStringLiteral("人数"), QStringLiteral("交费金额合计"), QStringLiteral("学杂费合计")};
        break;
    }
    return names;
}

QStringList MeasureValues(Dimension dimension, const GroupCounts &counts)
{
    QStringList values;
    // These index the stage arrays and must match the 场地 and 路考 names listed for Instructor in
    // MeasureNames.
    constexpr int ground = 2, road = 3; // 场地, 路考
    switch (dimension) {
    case Dimension::All:
        values = {number(counts.count), number(counts.fee), number(counts.miscFee), number(counts.issued)};
        for (int i = 0; i < StageCount; ++i)
            values << number(counts.appointed[i]) << number(counts.passed[i]) << RateText(counts.passed[i], counts.appointed[i]);
        break;
    case Dimension::Vehicle:
        values = {number(counts.count), number(counts.fee)};
        for (int i = 0; i < StageCount; ++i)
            values << number(counts.passed[i]);
        break;
    case Dimension::Instructor:
        values = {number(counts.count), number(counts.passed[ground]), number(counts.passed[road]),
                  RateText(counts.passed[ground], counts.appointed[ground]), RateText(counts.passed[road], counts.appointed[road])};
        break;
    case Dimension::Recruiter:
    case Dimension::Month:
        values = {number(counts.count), number(counts.fee), number(counts.miscFee)};
        break;
    }
    return values;
}

QStringList OrderedGroups(const StatisticsTally &tally, Dimension dimension)
{
    // All has no group map, so one empty key stands for the whole register.
    if (dimension == Dimension::All)
        return {QString()};
    QStringList keys = tally.groupsOf(dimension).keys();
    std::sort(keys.begin(), keys.end(), codePointLess);
    return keys;
}

QList<StatisticsLine> StatisticsLines(const StatisticsTally &tally)
{
    QList<StatisticsLine> lines;
    for (int d = 0; d < DimensionCount; ++d) {
        const Dimension dimension = Dimension(d);
        const QStringList measures = MeasureNames(dimension);
        for (const QString &group : OrderedGroups(tally, dimension)) {
            // Other dimensions take the key from the map's own keys, so the lookup always finds a
            // stored group.
            const GroupCounts &counts = dimension == Dimension::All ? tally.all : tally.groupsOf(dimension)[group];
            const QStringList values = MeasureValues(dimension, counts);
            for (int m = 0; m < measures.size(); ++m)
                lines.append({DimensionText(dimension), group, measures[m], values[m]});
        }
    }
    return lines;
}

} // namespace vanteo
