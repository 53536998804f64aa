#pragma once

#include <vector>

#include <QtGlobal>

namespace vanteo {

class DatabaseConnection;

// Deletes the trainee records with the given 编号s in one transaction: all of them or, when any
// step or the commit fails, none (the transaction is rolled back). True when all were deleted.
bool DeleteStudentRecords(DatabaseConnection &connection, const std::vector<qint64> &recordIds);

} // namespace vanteo
