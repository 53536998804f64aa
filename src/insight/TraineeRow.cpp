/*
 * Builds the 29-cell views of a trainee, either from a list of texts or from the current row of a
 * RecordSet. It also finds the stage and column places by name once and keeps them in
 * function-local statics. TraineesStatement writes the select that OpenTrainees opens. CellsOf for
 * a RecordSet must get the same column list, because select field k+1 is columns[k] and field 0 is
 * the record id.
 */
#include "insight/TraineeRow.h"

#include "data/DatabaseConnection.h"
#include "data/RecordSet.h"

namespace vanteo {

TraineeCells CellsOf(const QStringList &texts)
{
    TraineeCells cells;
    for (int i = 0; i < TraineeColumnCount; ++i)
        cells[i] = i < texts.size() ? QStringView(texts[i]) : QStringView();
    return cells;
}

TraineeCells CellsOf(const RecordSet &records, const QList<int> &columns)
{
    TraineeCells cells;
    // Fields are shifted by one past the record id. Columns not in the list keep default null
    // views.
    for (int k = 0; k < columns.size(); ++k)
        cells[columns[k]] = records.fieldView(k + 1);
    return cells;
}

const std::array<StageColumns, StageCount> &Stages()
{
    // Built on the first call only. C++ makes this static's initialisation run once even across
    // threads.
    static const std::array<StageColumns, StageCount> stages = [] {
        std::array<StageColumns, StageCount> list;
        const char16_t *names[StageCount] = {u"科目1", u"桩考", u"场地", u"路考"};
        for (int i = 0; i < StageCount; ++i) {
            const QString stage = QString::fromUtf16(names[i]);
            // Column names are the stage name plus a suffix, for example 科目1预约时间 and 科目1合格时间.
            list[i] = {stage, TraineeColumnIndex(stage + QStringLiteral("预约时间")),
                       TraineeColumnIndex(stage + QStringLiteral("合格时间"))};
        }
        return list;
    }();
    return stages;
}

const TraineeColumnPlaces &Columns()
{
    static const TraineeColumnPlaces places = [] {
        auto at = [](const char16_t *name) { return TraineeColumnIndex(QString::fromUtf16(name)); };
        return TraineeColumnPlaces{at(u"学员编号"), at(u"姓名"),   at(u"性别"),     at(u"车型"),
                                   at(u"身份证号"), at(u"联系电话"), at(u"登记日期"), at(u"出证日期"),
                                   at(u"交费金额"), at(u"教练员"),   at(u"招生员"),   at(u"学杂费")};
    }();
    return places;
}

QString TraineesStatement(const QList<int> &columns)
{
    QStringList names{DatabaseConnection::quoteName(QString::fromUtf16(RecordIdColumn))};
    for (const int column : columns)
        names.append(DatabaseConnection::quoteName(TraineeColumns().at(column).name));
    const QString table = DatabaseConnection::quoteName(QString::fromUtf16(TraineeTableName));
    // The rows are ordered by the first quoted name, which is the record id column.
    return QStringLiteral("select %1 from %2 order by %3").arg(names.join(u','), table, names.first());
}

bool OpenTrainees(RecordSet &records, const QList<int> &columns)
{
    return records.open(TraineesStatement(columns), RecordSet::Source::Statement);
}

} // namespace vanteo
