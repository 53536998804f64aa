#pragma once

#include <QString>
#include <QStringList>

namespace vanteo::test {

// The 29 stored fields of a trainee, from 学员编号 to 备注, all empty but the number and name.
QStringList TraineeFields(const QString &number, const QString &name);

// Writes an empty register at path (a file, or an intake when path is a server address) and adds
// the given trainees (29 fields each). False, with the failure recorded, when anything goes
// wrong: call it in QVERIFY so the test stops there.
[[nodiscard]] bool MakeRegister(const QString &path, const QList<QStringList> &trainees = {});
// Adds trainees to an existing register through a connection of its own; as MakeRegister.
[[nodiscard]] bool AddTrainees(const QString &path, const QList<QStringList> &trainees);
// The values of one trainee column as stored, in table order, read through a connection of its own.
QStringList StoredColumn(const QString &path, const QString &column);

} // namespace vanteo::test
