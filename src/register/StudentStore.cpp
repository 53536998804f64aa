/*
 * Deletes many trainee rows by 编号 in one transaction, undoing everything on the first failed
 * delete or on a failed commit.
 */
#include "register/StudentStore.h"

#include "data/DatabaseConnection.h"

namespace vanteo {

bool DeleteStudentRecords(DatabaseConnection &connection, const std::vector<qint64> &recordIds)
{
    if (!connection.beginTransaction())
        return false;
    // An empty list still begins and commits a transaction.
    for (const qint64 recordId : recordIds) {
        if (!connection.execute(QStringLiteral("delete from 学员管理 where 编号 = ?"), {recordId})) {
            connection.rollback();
            return false;
        }
    }
    if (connection.commit())
        return true;
    connection.rollback();
    return false;
}

} // namespace vanteo
