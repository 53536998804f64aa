// Sorts a report list of N rows (30 columns of register-like text, built in memory) by a few
// columns of different shapes, and prints the time per sort: the whole SortListByColumn on a
// shown view, the keys alone and the row order alone.
//
//   bench_sort_list [N]
#include "lists/RecordListModel.h"
#include "lists/RecordListView.h"
#include "lists/SortListByColumn.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <algorithm>
#include <limits>
#include <random>

using namespace vanteo;

namespace {

constexpr int Rounds = 3;

// Thirty titles. The column numbers in main index this list, so 29 is the last.
const QStringList Titles = {
    QStringLiteral("学员编号"), QStringLiteral("姓名"),     QStringLiteral("性别"),     QStringLiteral("身份证号"),
    QStringLiteral("出生日期"), QStringLiteral("联系电话"), QStringLiteral("住址"),     QStringLiteral("报名日期"),
    QStringLiteral("准驾车型"), QStringLiteral("班别"),     QStringLiteral("教练"),     QStringLiteral("学费"),
    QStringLiteral("已交学费"), QStringLiteral("欠费"),     QStringLiteral("科目一日期"), QStringLiteral("科目一成绩"),
    QStringLiteral("科目二日期"), QStringLiteral("科目二成绩"), QStringLiteral("科目三日期"), QStringLiteral("科目三成绩"),
    QStringLiteral("科目四日期"), QStringLiteral("科目四成绩"), QStringLiteral("领证日期"), QStringLiteral("档案号"),
    QStringLiteral("介绍人"),   QStringLiteral("体检"),     QStringLiteral("照片"),     QStringLiteral("状态"),
    QStringLiteral("经办人"),   QStringLiteral("备注"),
};

// Builds register-like rows from a fixed seed, so every run sorts the same data.
class RowMaker
{
public:
    // Appends cells in the order of Titles. The first cell is number + 1, so rows are numbered
    // from 1.
    ListRow make(int number)
    {
        ListRow row;
        const auto add = [&row](const QString &text) { row.append(text); };
        add(QString::number(number + 1));
        // A surname plus one given character, or two given characters one time in three. Some
        // surnames are two characters long.
        add(pick(Surnames) + pick(Given) + (chance(3) ? pick(Given) : QString()));
        add(chance(2) ? QStringLiteral("男") : QStringLiteral("女"));
        const QString birth = date(1965, 2005);
        // The identity text contains the birth date without dashes, so 1987-03-14 gives 19870314
        // between two random numbers.
        add(QStringLiteral("3201%1%2%3").arg(uniform(10, 99)).arg(QString(birth).remove(u'-')).arg(uniform(1000, 9999)));
        add(birth);
        add(QStringLiteral("13%1").arg(uniform(100000000, 999999999)));
        add(pick(Districts) + pick(Streets) + QStringLiteral("%1号").arg(uniform(1, 300)));
        add(date(2021, 2024));
        add(pick(Classes));
        add(pick(Courses));
        add(pick(Surnames) + QStringLiteral("教练"));
        const int fee = pick(Fees);
        // One trainee in four has paid 500 to 2000 less than the fee. The arrears cell stays empty
        // when the fee is paid in full.
        const int paid = chance(4) ? fee - 500 * uniform(1, 4) : fee;
        add(QString::number(fee));
        // One paid text in ten ends in .50, so the column mixes whole and decimal numbers.
        add(chance(10) ? QStringLiteral("%1.50").arg(paid) : QString::number(paid));
        add(fee == paid ? QString() : QString::number(fee - paid));
        for (int subject = 0; subject < 4; ++subject) {
            // Subject s is taken when a number from 0 to 3 exceeds s. Subject 0 is therefore
            // filled three times in four, and subject 3 never.
            const bool taken = uniform(0, 3) > subject;
            add(taken ? date(2021, 2024) : QString());
            add(taken ? QString::number(uniform(60, 100)) : QString());
        }
        add(chance(2) ? date(2022, 2024) : QString());
        // Zero-padded to five digits, so 42 gives DA00042.
        add(QStringLiteral("DA%1").arg(uniform(0, 99999), 5, 10, QLatin1Char('0')));
        add(chance(5) ? pick(Surnames) + pick(Given) : QString());
        add(chance(8) ? QStringLiteral("未检") : QStringLiteral("合格"));
        add(chance(3) ? QStringLiteral("有") : QStringLiteral("无"));
        add(pick(States));
        add(pick(Clerks));
        add(chance(6) ? pick(Remarks) : QString());
        return row;
    }

private:
    // Both ends of the range can be returned.
    int uniform(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_rng); }
    // True with probability 1/oneIn, so chance(4) holds one time in four.
    bool chance(int oneIn) { return uniform(1, oneIn) == 1; }
    template <typename T>
    const T &pick(const QList<T> &from) { return from[uniform(0, int(from.size()) - 1)]; }
    QString date(int fromYear, int toYear)
    {
        // Days stop at 28, so every month gives a real date.
        return QStringLiteral("%1-%2-%3")
            .arg(uniform(fromYear, toYear))
            .arg(uniform(1, 12), 2, 10, QLatin1Char('0'))
            .arg(uniform(1, 28), 2, 10, QLatin1Char('0'));
    }

    std::mt19937 m_rng{2019};
    const QStringList Surnames = QStringLiteral("王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 欧阳 司马").split(u' ');
    const QStringList Given = QStringLiteral("伟 芳 娜 敏 静 丽 强 磊 军 洋 勇 艳 杰 娟 涛 明 超 秀 霞 平 刚 桂 英 华 建 文 辉 玲 红 鹏").split(u' ');
    const QStringList Districts = QStringLiteral("玄武区 秦淮区 建邺区 鼓楼区 浦口区 栖霞区 雨花台区 江宁区 六合区 溧水区 高淳区").split(u' ');
    const QStringList Streets = QStringLiteral("中山路 北京东路 汉中路 龙蟠路 应天大街 江东北路 珠江路 虎踞路").split(u' ');
    const QStringList Classes = QStringLiteral("C1 C2 A1 A2 B1 B2 D E").split(u' ');
    const QStringList Courses = QStringLiteral("普通班 VIP班 周末班 晚间班 速成班").split(u' ');
    const QList<int> Fees = {3800, 4200, 4500, 4800, 5200, 6800, 9800, 12000};
    const QStringList States = QStringLiteral("在学 已毕业 退学 暂停").split(u' ');
    // Clerks and remarks mix full-width letters, case pairs, surrounding spaces, an ideographic
    // space and a leading underscore, so the sorted text columns hold all these shapes.
    const QStringList Clerks = QStringLiteral("admin 123 ｗａｎｇ Li").split(u' ');
    const QStringList Remarks = {QStringLiteral("补考"), QStringLiteral(" 转班 "), QStringLiteral("\u3000分期付款"),
                                 QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("_待定")};
};

} // namespace

int main(int argc, char **argv)
{
    // The list is measured, not looked at.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The last argument not starting with '-' sets the count, and other arguments are ignored.
    int count = 100000;
    for (const QString &arg : QCoreApplication::arguments().mid(1)) {
        if (!arg.startsWith(u'-'))
            count = arg.toInt();
    }
    QTextStream out(stdout);

    RowMaker maker;
    std::vector<ListRow> rows;
    rows.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i)
        rows.push_back(maker.make(i));
    RecordListModel model(Titles);
    model.setRows(std::move(rows));
    // The view is sized, shown, laid out by processing events and given a selected row before any
    // timing, so each sort runs on a shown view.
    RecordListView view(&model);
    view.resize(1200, 700);
    view.show();
    QCoreApplication::processEvents();
    view.selectRow(count / 2);

    out << "rows: " << count << ", columns: " << Titles.size() << Qt::endl;
    // Columns of different shapes: name, enrolment date, fee, identity number, gender and remarks,
    // the last often empty.
    const QList<int> columns = {1, 7, 11, 3, 2, 29};
    for (int column : columns) {
        double sortMs = std::numeric_limits<double>::max();
        double orderMs = std::numeric_limits<double>::max();
        double keysMs = std::numeric_limits<double>::max();
        for (int round = 0; round < Rounds; ++round) {
            QElapsedTimer timer;
            timer.start();
            // Passes true on even rounds and false on odd ones. The events processed afterwards
            // are counted in the sort's time.
            SortListByColumn(view, column, round % 2 == 0);
            QCoreApplication::processEvents();
            sortMs = std::min(sortMs, timer.nsecsElapsed() / 1e6);

            timer.restart();
            // Keys are rebuilt from the model's cells each round and timed apart from the
            // ordering. The order always uses true and is not applied to the view.
            SortKeys keys(count);
            for (int r = 0; r < count; ++r)
                keys.append(model.cell(r, column));
            keysMs = std::min(keysMs, timer.nsecsElapsed() / 1e6);
            timer.restart();
            const std::vector<int> order = SortedRowOrder(keys, true);
            orderMs = std::min(orderMs, timer.nsecsElapsed() / 1e6);
        }
        out << "sort by " << Titles[column] << " (column " << column << "): "
            << QString::number(sortMs, 'f', 1) << " ms per sort; keys alone "
            << QString::number(keysMs, 'f', 1) << " ms, row order alone " << QString::number(orderMs, 'f', 1) << " ms"
            << Qt::endl;
    }
    return 0;
}
