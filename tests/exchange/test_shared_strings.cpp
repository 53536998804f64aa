// The workbook's shared string table: texts found again by their hash, new texts copied in (the
// cells they came from may change afterwards), and the SST record written from the copies.

#include "exchange/SharedStringTable.h"
#include "exchange/SheetTable.h"

#include <QTest>
#include <QtEndian>

using namespace vanteo;
using namespace Qt::StringLiterals;

namespace {

quint16 get16(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 get32(const QByteArray &bytes, qsizetype at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

class TestSharedStrings : public QObject
{
    Q_OBJECT

private slots:
    void textsAreFoundAgainThroughEveryGrowth()
    {
        // All texts are views into one buffer, as a list's cells are.
        const int count = 50000;
        QString cells;
        std::vector<std::pair<qsizetype, qsizetype>> spans;
        for (int i = 0; i < count; ++i) {
            const QString text = i % 7 == 0 ? u"学员%1"_s.arg(i) : QString::number(i);
            spans.emplace_back(cells.size(), text.size());
            cells += text;
        }
        SharedStringTable table;
        for (const auto &[begin, size] : spans)
            table.add(QStringView(cells).mid(begin, size));
        for (int i = count - 1; i >= 0; --i)
            QCOMPARE(table.add(QStringView(cells).mid(spans[i].first, spans[i].second)), quint32(i));
        QCOMPARE(table.uniqueCount(), quint32(count));
        QCOMPARE(table.totalCount(), quint32(2 * count));
        // Texts that differ only in case or in a full-width letter are different texts.
        QCOMPARE(table.add(u"abc"_s), quint32(count));
        QCOMPARE(table.add(u"ABC"_s), quint32(count + 1));
        QCOMPARE(table.add(u"ａbc"_s), quint32(count + 2));
        QCOMPARE(table.add(u""_s), quint32(count + 3));
        QCOMPARE(table.add(u"abc"_s), quint32(count));
    }

    void textsOfOneHashAreToldApart()
    {
        // Every text on one hash, or on two, through several growths of the lookup: only the
        // texts themselves tell them apart.
        SharedStringTable table;
        const int count = 3000;
        for (int i = 0; i < count; ++i)
            QCOMPARE(table.add(QString::number(i), i % 2 == 0 ? 42 : 42 + (std::size_t(1) << 40)), quint32(i));
        for (int i = count - 1; i >= 0; --i)
            QCOMPARE(table.add(QString::number(i), i % 2 == 0 ? 42 : 42 + (std::size_t(1) << 40)), quint32(i));
        QCOMPARE(table.uniqueCount(), quint32(count));
    }

    void cellTextsOutliveTheCellTheyCameFrom()
    {
        // A cell made by the source keeps its text through the copies a writer makes of it.
        std::vector<SheetCell> row;
        for (int i = 0; i < 100; ++i)
            row.push_back(SheetCell(u"学员%1"_s.arg(i)));
        const QString held = u"张三"_s;
        row.push_back(SheetCell(QStringView(held)));
        for (int i = 0; i < 100; ++i)
            QCOMPARE(row[std::size_t(i)].text(), u"学员%1"_s.arg(i));
        QCOMPARE(row.back().text().data(), held.data());
    }

    void recordsHoldTheTextsAsAddedNotAsTheCellsLaterRead()
    {
        SharedStringTable table;
        QString cell = u"张三"_s;
        QCOMPARE(table.add(cell), 0u);
        cell = u"xy"_s;
        QCOMPARE(table.add(cell), 1u);
        QCOMPARE(table.add(u"张三"_s), 0u);

        const QByteArray records = table.records(0);
        // SST header, then each string: length, flags (1: two bytes a character), characters.
        QCOMPARE(get16(records, 0), quint16(0x00FC));
        QCOMPARE(get32(records, 4), 3u);
        QCOMPARE(get32(records, 8), 2u);
        QCOMPARE(get16(records, 12), quint16(2));
        QCOMPARE(quint8(records[14]), quint8(0x01));
        QCOMPARE(get16(records, 15), quint16(u'张'));
        QCOMPARE(get16(records, 17), quint16(u'三'));
        QCOMPARE(get16(records, 19), quint16(2));
        QCOMPARE(quint8(records[21]), quint8(0x00));
        QCOMPARE(records.mid(22, 2), "xy"_ba);
    }
};

QTEST_MAIN(TestSharedStrings)
#include "test_shared_strings.moc"
