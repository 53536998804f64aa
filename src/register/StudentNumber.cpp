/*
 * Proposes the next 学员编号 from the register's newest trainee number, read through a RecordSet that
 * is left closed.
 */
#include "register/StudentNumber.h"

#include "data/Conversions.h"
#include "data/RecordSet.h"
#include "register/StudentList.h"

namespace vanteo {

QString NextStudentNumber(QStringView newestNumber)
{
    return NumberToText(AddSaturated(TextToInt(newestNumber), 1));
}

QString ProposedStudentNumber(RecordSet &records)
{
    // Only the most recently added record is needed.
    const bool read = records.open(QStringLiteral("select 学员编号 from 学员管理 order by 编号 desc limit 1"), RecordSet::Source::Statement);
    const QString newest = records.field(0);
    records.close();
    // The field is read before the set closes; when the open failed, a null text is returned
    // instead.
    return read ? NextStudentNumber(newest) : QString();
}

} // namespace vanteo
