/*
 * Builds test registers and reads them back. MakeRegister creates an empty register, either as a
 * new intake on a server when the path looks like a server address or as a template file on disk,
 * then hands it to AddTrainees, which inserts every trainee in one transaction. StoredColumn reads
 * one column back through the register's own record set. Each step records its failure with
 * TEST_REQUIRE and returns false, so callers check the result in QVERIFY.
 */
#include "support/RegisterFixture.h"

#include "data/DatabaseConnection.h"
#include "data/DatabaseTemplate.h"
#include "data/RecordSet.h"
#include "data/RegisterAddress.h"
#include "data/ServerRegisters.h"
#include "support/TestStep.h"

#include <QTest>

namespace vanteo::test {

QStringList TraineeFields(const QString &number, const QString &name)
{
    // Twenty-nine empty fields, one per column of the insert; only the number and the name are
    // filled.
    QStringList fields(29);
    fields[0] = number;
    fields[1] = name;
    return fields;
}

bool MakeRegister(const QString &path, const QList<QStringList> &trainees)
{
    if (RegisterAddress::looksLikeServer(path)) {
        const RegisterAddress address = RegisterAddress::parse(path);
        DatabaseConnection server;
        QString error;
        // Opens on the server part of the address alone, because the intake is created only on the
        // next line.
        TEST_REQUIRE(server.open(RegisterAddress::parse(address.server())), qPrintable(server.errorText()));
        TEST_REQUIRE(CreateIntake(server, address.intake(), true, &error), qPrintable(error));
    } else {
        TEST_REQUIRE(WriteDatabaseTemplate(path), qPrintable(path));
    }
    return AddTrainees(path, trainees);
}

bool AddTrainees(const QString &path, const QList<QStringList> &trainees)
{
    DatabaseConnection connection;
    TEST_REQUIRE(connection.open(path), qPrintable(connection.errorText()));
    // One "?" plus 28 ", ?" gives 29 placeholders, matching the 29 columns listed below.
    QString placeholders = QStringLiteral("?");
    for (int i = 1; i < 29; ++i)
        placeholders += QStringLiteral(", ?");
    const QString insert = QStringLiteral(
        "insert into 学员管理 (学员编号, 姓名, 性别, 车型, 身份证号, 初补考, 是否增驾, 联系电话, 登记日期, 交费日期, "
        "交费金额, 住址, 暂住证办理, 暂住证编号, 科目1预约时间, 科目1合格时间, 出证日期, 桩考预约时间, 桩考合格时间, 教练员, "
        "场地预约时间, 场地合格时间, 招生员, 路考预约时间, 路考合格时间, 学杂费, 教练车牌, 准考证编号, 备注) values (%1)")
                               .arg(placeholders);
    TEST_REQUIRE(connection.beginTransaction(), qPrintable(connection.errorText()));
    for (const QStringList &fields : trainees) {
        QVariantList values;
        for (const QString &field : fields)
            values.append(field);
        // The failure names the trainee by number, the first field.
        TEST_REQUIRE(connection.execute(insert, values), qPrintable(fields.value(0)));
    }
    TEST_REQUIRE(connection.commit(), qPrintable(connection.errorText()));
    return true;
}

QStringList StoredColumn(const QString &path, const QString &column)
{
    DatabaseConnection connection;
    RecordSet records(connection);
    QStringList values;
    // An unreadable register yields one marker value, so a comparison with the expected column
    // fails instead of matching an empty list.
    if (!connection.open(path) || !records.open(QStringLiteral("学员管理"), RecordSet::Source::Table))
        return {QStringLiteral("<register not readable>")};
    for (; !records.atEnd(); records.moveNext())
        values.append(records.field(column));
    return values;
}

} // namespace vanteo::test
