#pragma once

#include <QString>
#include <QStringList>

namespace vanteo::test {

// The 29 stored fields of a trainee, from 学员编号 to 备注, all empty but the number and name.
QStringList TraineeFields(const QString &number, const QString &name);

// Writes an empty register at path (a file, or an intake when path is a server address) and adds the given trainees (29 fields each); fails the test
// when anything goes wrong.
void MakeRegister(const QString &path, const QList<QStringList> &trainees = {});
// Adds trainees to an existing register through a connection of its own.
void AddTrainees(const QString &path, const QList<QStringList> &trainees);
// The values of one trainee column as stored, in table order, read through a connection of its own.
QStringList StoredColumn(const QString &path, const QString &column);

} // namespace vanteo::test
