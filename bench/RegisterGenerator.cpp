/*
 * Produces reproducible fake trainee rows and writes them into a fresh register. A TraineeMaker
 * owns one seeded random generator and draws every field of a row from it in a fixed order, so
 * each call to make advances the stream, and the same seed and count yield the same rows.
 * GenerateTrainees drives the maker for indices 0 to count-1 after telling it the total.
 * GenerateRegister feeds those rows through a prepared 29-value insert inside one transaction,
 * then adds the indexes.
 */
#include "RegisterGenerator.h"

#include "data/Conversions.h"
#include "data/DatabaseConnection.h"
#include "data/DatabaseTemplate.h"
#include "register/StudentFields.h"

#include <QDate>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace vanteo::bench {

namespace {

// Builds one row of 29 values per call, in the column order of the insert in GenerateRegister;
// adding, removing or reordering any draw shifts every later value a given seed produces.
class TraineeMaker
{
public:
    explicit TraineeMaker(quint32 seed) : m_random(seed) {}

    QVariantList make(int index)
    {
        // Enrolment dates spread evenly over about a year by position: with a total of 1000, index
        // 500 gives 500*360/1000 = 180 days, so 2019-07-01. Without setTotal the total stays 1 and
        // index n lands n*360 days on.
        const QDate enrolled = QDate(2019, 1, 2).addDays(index * 360 / std::max(m_total, 1));
        const bool male = chance(60);
        const QString fee = feeText();
        // The number is "2019" plus index+1 padded to six digits, so index 0 gives 2019000001; the
        // payment date below falls 0 to 4 days after enrolment, since bounded excludes its upper
        // bound.
        QVariantList values{
            QStringLiteral("2019%1").arg(index + 1, 6, 10, QLatin1Char('0')),
            pick(Surnames) + pick(GivenNames) + (chance(50) ? pick(GivenNames) : QString()),
            male ? QStringLiteral("男") : QStringLiteral("女"),
            pick(Classes),
            idNumber(male),
            chance(85) ? QStringLiteral("初考") : QStringLiteral("补考"),
            chance(10) ? QStringLiteral("是") : QStringLiteral("否"),
            chance(90) ? QStringLiteral("1%1%2").arg(m_random.bounded(30, 90)).arg(m_random.bounded(10000000, 99999999))
                       : QStringLiteral("020-8%1").arg(m_random.bounded(1000000, 9999999)),
            DateText(enrolled),
            DateText(enrolled.addDays(m_random.bounded(0, 5))),
            fee,
            pick(Cities) + pick(Streets) + QStringLiteral("%1号").arg(m_random.bounded(1, 300)),
            chance(20) ? QStringLiteral("是") : QStringLiteral("否"),
            chance(20) ? QStringLiteral("ZZ%1").arg(m_random.bounded(100000, 999999)) : QString(),
        };
        // The four test stages: appointment then pass, each some weeks after the last; later
        // stages are still empty for recent trainees.
        QDate at = enrolled;
        // Between 0 and 4 stages are filled. A stage keeps its dates only when its number is at
        // most stagesDone. Each filled stage books 7 to 39 days after the previous date and passes
        // 0 to 14 days after booking, moving at forward for the next stage.
        const int stagesDone = m_random.bounded(0, 5);
        auto stage = [&](int stageNumber) {
            if (stageNumber > stagesDone)
                return QStringList{QString(), QString()};
            const QDate booked = at.addDays(m_random.bounded(7, 40));
            at = booked.addDays(m_random.bounded(0, 15));
            return QStringList{DateText(booked), DateText(at)};
        };
        const QStringList theory = stage(1);
        // The certificate date is 3 days after the theory pass and is left empty when the theory
        // stage is.
        values << theory[0] << theory[1] << (stagesDone >= 1 ? DateText(at.addDays(3)) : QString());
        const QStringList pole = stage(2);
        values << pole[0] << pole[1] << pick(Instructors);
        const QStringList field = stage(3);
        values << field[0] << field[1] << pick(Recruiters);
        const QStringList road = stage(4);
        values << road[0] << road[1];
        // bounded(2, 12) gives 2 to 11, so the fee is 100 to 550 in steps of 50, or empty for
        // about 30% of trainees.
        values << (chance(70) ? QStringLiteral("%1").arg(m_random.bounded(2, 12) * 50) : QString());
        values << QStringLiteral("粤A%1学").arg(m_random.bounded(1000, 9999));
        values << QStringLiteral("K%1").arg(m_random.bounded(10000000, 99999999));
        values << (chance(15) ? pick(Remarks) : QString());
        return values;
    }

    void setTotal(int total) { m_total = total; }

private:
    // Draws 0 to 99, so chance(60) is true for 60 of the 100 values.
    bool chance(int percent) { return int(m_random.bounded(100)) < percent; }
    // Uniform over the entries, so listing one several times weights it: Classes holds C1 three
    // times in six, giving C1 half the picks. The list must not be empty.
    QString pick(const QStringList &from) { return from[int(m_random.bounded(from.size()))]; }

    // Out of 1000 rolls, 4 each give "1,500" and the full-width form, 3 each give 约1500 and
    // 1500.8, 2 give " -200", 14 give an empty fee, and the remaining 970 give 2800 to 5900 in
    // hundreds.
    QString feeText()
    {
        const int roll = int(m_random.bounded(1000));
        if (roll < 4)
            return QStringLiteral("1,500");
        if (roll < 8)
            return QStringLiteral("１５００");
        if (roll < 11)
            return QStringLiteral("约1500");
        if (roll < 14)
            return QStringLiteral("1500.8");
        if (roll < 16)
            return QStringLiteral(" -200");
        if (roll < 30)
            return QString();
        return QString::number(m_random.bounded(28, 60) * 100);
    }

    // Seventeen digits: "4401", two digits 01 to 98, a birth date within 45 years from 1960 as
    // yyyyMMdd, two digits 00 to 98, then a digit that is odd for men and even for women; a check
    // character follows.
    QString idNumber(bool male)
    {
        const QDate born = QDate(1960, 1, 1).addDays(m_random.bounded(0, 365 * 45));
        QString id = QStringLiteral("4401%1%2%3")
                         .arg(m_random.bounded(1, 99), 2, 10, QLatin1Char('0'))
                         .arg(born.toString(QStringLiteral("yyyyMMdd")))
                         .arg(m_random.bounded(0, 99), 2, 10, QLatin1Char('0'));
        id += QString::number(m_random.bounded(0, 5) * 2 + (male ? 1 : 0));
        // Each of the 17 digits is multiplied by its weight and summed; the sum modulo 11 picks
        // from "10X98765432", so a remainder of 2 appends 'X'.
        static constexpr int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
        int sum = 0;
        for (int i = 0; i < 17; ++i)
            sum += id[i].digitValue() * weights[i];
        id += QStringLiteral("10X98765432").at(sum % 11);
        return id;
    }

    QRandomGenerator m_random;
    int m_total = 1;

    const QStringList Surnames = QStringLiteral("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 欧阳 司马").split(u' ');
    const QStringList GivenNames = QStringLiteral("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀英 霞 平 刚 桂英 华 建国 志强 晓东 雪 慧 鑫 宇").split(u' ');
    const QStringList Classes = {QStringLiteral("C1"), QStringLiteral("C1"), QStringLiteral("C1"), QStringLiteral("C2"),
                                 QStringLiteral("B1"), QStringLiteral("B2")};
    const QStringList Cities = QStringLiteral("广州市天河区 广州市白云区 广州市番禺区 佛山市南海区 东莞市 深圳市宝安区").split(u' ');
    const QStringList Streets = QStringLiteral("中山大道 黄埔大道 广园路 新港西路 解放北路 环市东路 工业大道 人民路").split(u' ');
    const QStringList Instructors = QStringLiteral("陈教练 李教练 王教练 黄教练 张教练 刘教练 梁教练 周教练").split(u' ');
    const QStringList Recruiters = QStringLiteral("小林 小何 小郑 小罗 门店 网络报名").split(u' ');
    const QStringList Remarks = {QStringLiteral("周末班"), QStringLiteral("已退学费500元"), QStringLiteral("需补交体检表"),
                                 QStringLiteral("VIP班, 一人一车"), QStringLiteral("学员说\"下午有空\""),
                                 QStringLiteral("夜班；联系人：母亲")};
};

} // namespace

// Rows are handed to add one at a time and none is kept, so memory does not grow with count; a
// count of zero or less never calls add.
void GenerateTrainees(int count, quint32 seed, const std::function<void(const QVariantList &)> &add)
{
    TraineeMaker maker(seed);
    maker.setTotal(count);
    for (int i = 0; i < count; ++i)
        add(maker.make(i));
}

bool GenerateRegister(const QString &path, int count, quint32 seed)
{
    if (!WriteDatabaseTemplate(path))
        return false;
    DatabaseConnection connection;
    // Every row goes into this one transaction, committed once at the end.
    if (!connection.open(path) || !connection.beginTransaction())
        return false;
    // Twenty-nine placeholders, one per value that make returns.
    QString placeholders = QStringLiteral("?");
    for (int i = 1; i < 29; ++i)
        placeholders += QStringLiteral(",?");
    QSqlQuery insert(connection.database());
    if (!insert.prepare(QStringLiteral("insert into 学员管理 (学员编号, 姓名, 性别, 车型, 身份证号, 初补考, 是否增驾, 联系电话, "
                                       "登记日期, 交费日期, 交费金额, 住址, 暂住证办理, 暂住证编号, 科目1预约时间, 科目1合格时间, "
                                       "出证日期, 桩考预约时间, 桩考合格时间, 教练员, 场地预约时间, 场地合格时间, 招生员, "
                                       "路考预约时间, 路考合格时间, 学杂费, 教练车牌, 准考证编号, 备注) values (%1)")
                            .arg(placeholders)))
        return false;
    bool inserted = true;
    GenerateTrainees(count, seed, [&](const QVariantList &values) {
        // After the first failed exec, inserted stays false: later rows are still generated but
        // neither bound nor executed, and the transaction is rolled back.
        for (int v = 0; inserted && v < values.size(); ++v)
            insert.bindValue(v, values[v]);
        inserted = inserted && insert.exec();
    });
    if (!inserted) {
        connection.rollback();
        return false;
    }
    if (!connection.commit())
        return false;
    // As the program leaves a register after its first start.
    EnsureTraineeIndexes(connection);
    return true;
}

} // namespace vanteo::bench
