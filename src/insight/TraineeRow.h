#pragma once

#include "data/TraineeColumns.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>

namespace vanteo {

class RecordSet;

// The 29 cells of one trainee (学员编号 to 备注, table order) as views, valid while their source
// lives; NULL reads as empty text.
using TraineeCells = std::array<QStringView, TraineeColumnCount>;
TraineeCells CellsOf(const QStringList &texts);

// The four exam stages in their order, with their appointment and pass columns.
inline constexpr int StageCount = 4;
struct StageColumns
{
    QString stage;
    int appointment;
    int pass;
};
const std::array<StageColumns, StageCount> &Stages();

// Places of the columns the checks, statistics and exam list read, found by name in the one
// column table.
struct TraineeColumnPlaces
{
    int number, name, sex, vehicle, idNumber, phone, registered, issued, fee, instructor, recruiter, miscFee;
};
const TraineeColumnPlaces &Columns();

// Every trainee of the register in 编号 order: 编号 as field 0, then the given columns (indexes in
// the column table) by name; a pass that needs only some columns reads only those.
QString TraineesStatement(const QList<int> &columns);
// Opens records on every trainee (TraineesStatement); false when the read fails.
bool OpenTrainees(RecordSet &records, const QList<int> &columns);
// The cells of the row the set stands on, opened by OpenTrainees with the same columns; the
// other cells are empty.
TraineeCells CellsOf(const RecordSet &records, const QList<int> &columns);

} // namespace vanteo
