#pragma once

#include "insight/TraineeRow.h"

#include <QList>
#include <QMap>
#include <QString>

#include <array>

namespace vanteo {

class DatabaseConnection;

// The counts of one group of trainees.
struct GroupCounts
{
    qint64 count = 0;
    qint64 fee = 0;     // 交费金额, each cell read as the status bar reads it
    qint64 miscFee = 0; // 学杂费, the same way
    qint64 issued = 0;  // 出证日期 filled
    std::array<qint64, StageCount> appointed{};
    std::array<qint64, StageCount> passed{};

    void add(const GroupCounts &other);
};

// The ways trainees are grouped, in the order they are reported.
enum class Dimension { All, Vehicle, Instructor, Recruiter, Month };
inline constexpr int DimensionCount = 5;
QString DimensionText(Dimension dimension);

// The counts of one or more registers: all trainees, and by 车型, 教练员, 招生员 and 登记月份.
// Groups are keyed by their text (（空） for empty, （无效日期） for an empty or invalid date).
struct StatisticsTally
{
    GroupCounts all;
    std::array<QMap<QString, GroupCounts>, DimensionCount - 1> groups;

    const QMap<QString, GroupCounts> &groupsOf(Dimension dimension) const { return groups[int(dimension) - 1]; }
    void addTrainee(const TraineeCells &cells);
    // Adds another tally, as if its trainees had been added here.
    void add(const StatisticsTally &other);
};

// Tallies every trainee of the register in one pass; false when the trainees cannot be read.
bool TallyRegister(DatabaseConnection &connection, StatisticsTally &tally);

// passed ÷ appointed × 100 to one decimal, rounded half away from zero ("87.5", "100.0"); empty
// when appointed is 0.
QString RateText(qint64 passed, qint64 appointed);

// One figure as reported: 维度, 分组, 指标 and 值.
struct StatisticsLine
{
    QString dimension;
    QString group;
    QString measure;
    QString value;
};
// The figures of a tally in report order: 维度 in order, groups by the code points of their
// text, measures in their fixed order per 维度.
QList<StatisticsLine> StatisticsLines(const StatisticsTally &tally);
// The measures of a 维度, in order, and the value of each for one group.
QStringList MeasureNames(Dimension dimension);
QStringList MeasureValues(Dimension dimension, const GroupCounts &counts);
// The group keys of a 维度 in report order (by Unicode code point, not by UTF-16 unit).
QStringList OrderedGroups(const StatisticsTally &tally, Dimension dimension);

} // namespace vanteo
