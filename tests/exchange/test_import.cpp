// Spreadsheet and CSV import: the readers on files of other software and of our own writers, the
// plan (refusals, proposed numbers) and the one-transaction write, bad files.
#include "data/DatabaseConnection.h"
#include "data/TraineeColumns.h"
#include "exchange/CellText.h"
#include "exchange/CsvFileReader.h"
#include "exchange/RegisterExport.h"
#include "exchange/SheetTable.h"
#include "exchange/SheetRows.h"
#include "exchange/TraineeImport.h"
#include "exchange/XlsWriter.h"
#include "exchange/XlsxFileReader.h"
#include "SheetRowTexts.h"
#include "support/RegisterFixture.h"
#include "support/TestRunDirectory.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include <zip.h>

#include <vector>

using namespace vanteo;
using namespace vanteo::test;

namespace {

const QString Fixtures = QStringLiteral(IMPORT_FIXTURES);

// Counts of trainees and of NULL cells, straight from the file.
struct StoredCounts
{
    // -1 stays when the file cannot be opened or the query fails, which no real count can be.
    int trainees = -1;
    int nulls = -1;
};

StoredCounts storedCounts(const QString &path)
{
    StoredCounts counts;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("counts"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            QStringList isNull;
            for (const QString &name : TraineeColumnNames())
                isNull.append(QStringLiteral("(%1 is null)").arg(name));
            // In SQLite "x is null" is 1 or 0, so the sum adds one per NULL cell: a row with NULL
            // in two columns adds 2; coalesce turns the NULL sum of an empty table into 0.
            if (query.exec(QStringLiteral("select count(*), coalesce(sum(%1), 0) from 学员管理").arg(isNull.join(u" + ")))
                && query.next()) {
                counts.trainees = query.value(0).toInt();
                counts.nulls = query.value(1).toInt();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("counts"));
    return counts;
}

// Reads, plans and writes an import into the register; fails the test on any refusal to read.
void importInto(const QString &registerPath, const QString &file, TraineeImport &import)
{
    // read, plan and write must come in this order; plan needs an open register and write stores
    // what plan accepted.
    QString error;
    QVERIFY2(import.read(file, &error), qPrintable(error));
    DatabaseConnection connection;
    QVERIFY(connection.open(registerPath));
    QVERIFY2(import.plan(connection, &error), qPrintable(error));
    // The empty argument is the progress callback; with none given, nothing can stop the write.
    QCOMPARE(import.write(connection, {}, &error), TraineeImport::Outcome::Written);
}

// A zip archive of the given parts, written with libzip.
void writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &parts)
{
    int error = 0;
    // ZIP_TRUNCATE empties an archive already at path, so only the given parts end up in it.
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY(archive);
    for (const auto &[name, bytes] : parts) {
        // The 0 tells libzip not to free the buffer, which stays owned by the QByteArray in parts.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        QVERIFY(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) >= 0);
    }
    QCOMPARE(zip_close(archive), 0); // the buffers are read here, while parts still holds them
}

// The parts around a sheet that make a workbook, with a shared string part when one is given.
QList<QPair<QString, QByteArray>> workbookParts(const QByteArray &sheet, const QByteArray &sharedStrings = {})
{
    // Without shared strings neither this relationship nor the part is written; a reader finds the
    // shared string part only through the rId2 relationship.
    const QByteArray sharedStringsRelation =
        sharedStrings.isEmpty() ? QByteArray()
                                : "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                  "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    QList<QPair<QString, QByteArray>> parts{
        {QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
         "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
         "Target=\"worksheets/sheet1.xml\"/>" + sharedStringsRelation + "</Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    };
    if (!sharedStrings.isEmpty())
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sharedStrings});
    return parts;
}

// Wraps the given row elements in a worksheet in the spreadsheetml main namespace.
QByteArray sheetXml(const QByteArray &rows)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
           + rows + "</sheetData></worksheet>";
}

} // namespace

// Slots are declared here and defined below; each _data slot fills the table its namesake runs
// once per row.
class TestImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFilesOfOtherSoftware_data();
    void readsFilesOfOtherSoftware();
    void csvRecords_data();
    void csvRecords();
    void cellTexts_data();
    void cellTexts();
    void ownExportsComeBackWhole_data();
    void ownExportsComeBackWhole();
    void xlsListRunsOnIntoLaterSheets_data();
    void xlsListRunsOnIntoLaterSheets();
    void failedOrStoppedExportKeepsTheEarlierFile_data();
    void failedOrStoppedExportKeepsTheEarlierFile();
    void refusalsAndProposedNumbers();
    void numberThatLostItsDigitsIsRefused();
    void clerksMatchDecides();
    void stoppedImportWritesNothing();
    void badFilesWriteNothing_data();
    void badFilesWriteNothing();
    void millionEmptyRows_data();
    void millionEmptyRows();
    void xlsxParts_data();
    void xlsxParts();
};

void TestImport::readsFilesOfOtherSoftware_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("registered"); // 登记日期 of the three trainees
    const QStringList asDates{QStringLiteral("2024-03-05"), QStringLiteral("2024-12-31"), QStringLiteral("1999-01-01")};
    // From the .xlsx and .xls files the dates are stored as ISO text; from the CSV files they stay
    // as written, 2024/3/5 and so on, since a CSV field is only text.
    const QStringList asShown{QStringLiteral("2024/3/5"), QStringLiteral("2024/12/31"), QStringLiteral("1999/1/1")};
    QTest::newRow("xlsx") << QStringLiteral("trainees.xlsx") << asDates;
    QTest::newRow("xls") << QStringLiteral("trainees.xls") << asDates;
    QTest::newRow("csv utf-8") << QStringLiteral("trainees.csv") << asShown;
    QTest::newRow("csv utf-8 with bom") << QStringLiteral("trainees-bom.csv") << asShown;
    QTest::newRow("csv gbk") << QStringLiteral("trainees-gbk.csv") << asShown;
}

// Each file holds the same sheet: a merged title (备注 over two columns), a column the register
// lacks (班级), numbers, dates, empty cells, an empty row, a line break in a cell, and a second
// sheet that must be left alone.
void TestImport::readsFilesOfOtherSoftware()
{
    QFETCH(QString, file);
    QFETCH(QStringList, registered);
    TestRunDirectory run;
    const QString registerPath = run.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath));
    TraineeImport import;
    importInto(registerPath, Fixtures + u'/' + file, import);
    // 班级 is the one title with no register column; every other title found one.
    QCOMPARE(import.ignoredTitles(), QStringList{QStringLiteral("班级")});
    QVERIFY(import.refusals().isEmpty());

    QCOMPARE(StoredColumn(registerPath, QStringLiteral("学员编号")),
             (QStringList{QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1003")}));
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("姓名")),
             (QStringList{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}));
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("身份证号")),
             (QStringList{QStringLiteral("110101199003071234"), QString(), QString()}));
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("登记日期")), registered);
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("交费金额")),
             (QStringList{QStringLiteral("3200"), QStringLiteral("4500.5"), QStringLiteral("0")}));
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("联系电话")),
             (QStringList{QStringLiteral("13800138000"), QString(), QStringLiteral("0731-8888")}));
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("备注")),
             (QStringList{QStringLiteral("老学员, \"转来\""), QString(), QStringLiteral("第一行\n第二行")}));
    const StoredCounts counts = storedCounts(registerPath);
    QCOMPARE(counts.trainees, 3);
    QCOMPARE(counts.nulls, 0);
}

void TestImport::csvRecords_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Each expected list starts with the record's number as SheetRowTexts gives it, then its
    // fields.
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::newRow("quotes, commas and line breaks")
        << QByteArray("a,\"b,1\",\"say \"\"hi\"\"\"\r\n\"two\r\nlines\",,x\r\n")
        << QList<QStringList>{{"1", "a", "b,1", "say \"hi\""}, {"2", "two\r\nlines", "", "x"}};
    // The records are: 1 "t", 2 the quoted "1\n2" over two lines, 3 empty, 4 three empty fields, 5
    // "last"; records 3 and 4 are skipped but still counted, so "last" is record 5.
    QTest::newRow("records are counted, not lines; empty records are skipped")
        << QByteArray("t\n\"1\n2\"\n\n,,\nlast") << QList<QStringList>{{"1", "t"}, {"2", "1\n2"}, {"5", "last"}};
    QTest::newRow("lone CR ends a record") << QByteArray("a\rb\r") << QList<QStringList>{{"1", "a"}, {"2", "b"}};
    // The byte order mark is dropped and the rest decoded as UTF-8.
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF\xE5\xA7\x93\xE5\x90\x8D")
                               << QList<QStringList>{{"1", QStringLiteral("姓名")}};
    // Bytes that are not UTF-8 are read as GBK.
    QTest::newRow("gbk") << QByteArray("\xD5\xC5\xC8\xFD,1") << QList<QStringList>{{"1", QStringLiteral("张三"), "1"}};
    QTest::newRow("utf-8 in quoted fields") << QByteArray("\"\xE5\xBC\xA0,\xE4\xB8\x89\",\"\xE8\xAF\xB4\"\"\xE5\xA5\xBD\"\"\"x\r\n")
                                            << QList<QStringList>{{"1", QStringLiteral("张,三"), QStringLiteral("说\"好\"x")}};
    QTest::newRow("gbk in quoted fields") << QByteArray("\"\xD5\xC5\r\n\xC8\xFD\",b")
                                          << QList<QStringList>{{"1", QStringLiteral("张\r\n三"), "b"}};
    // A second record of two commas holds only empty fields and is skipped.
    QTest::newRow("comma at the very end") << QByteArray("a,b\n,,") << QList<QStringList>{{"1", "a", "b"}};
    // Without a closing quote the line break and the comma stay in one field to the end of input.
    QTest::newRow("unclosed quote runs to the end") << QByteArray("\"a,b\nc") << QList<QStringList>{{"1", "a,b\nc"}};
    // One apostrophe comes off where apostrophes lead to what a spreadsheet would run as a formula.
    QTest::newRow("formula guard") << QByteArray("'=x,''=y,'-1,\"'\rz\",'abc,'1,'")
                                   << QList<QStringList>{{"1", "=x", "'=y", "-1", "\rz", "'abc", "'1", "'"}};
    // The guard works on GBK text too: "'@x" loses its apostrophe, while "''" with nothing after
    // it stays.
    QTest::newRow("formula guard in gbk") << QByteArray("\xD5\xC5,'@x,''") << QList<QStringList>{{"1", QStringLiteral("张"), "@x", "''"}};
}

void TestImport::csvRecords()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QList<QStringList>, rows);
    SheetRows read;
    QString error;
    // An exact-size copy: a read past the end is caught under the sanitizers, where a
    // QByteArray's terminating NUL would hide it.
    const std::vector<char> exact(bytes.begin(), bytes.end());
    QVERIFY2(ReadCsv(QByteArrayView(exact.data(), qsizetype(exact.size())), read, &error), qPrintable(error));
    QCOMPARE(SheetRowTexts(read), rows);
}

void TestImport::cellTexts_data()
{
    // NumberCellText gives the shortest decimal text that reads back as the same double;
    // DateCellText reads the value as a serial day count.
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("from1904");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("date");
    QTest::newRow("whole number") << 3200.0 << false << "3200" << "1908-10-04";
    // The half day of 4500.5 becomes the time 12:00:00.
    QTest::newRow("fraction") << 4500.5 << false << "4500.5" << "1912-04-26 12:00:00";
    // Negative serials and ones far past any date give an empty date text.
    QTest::newRow("negative") << -3.0 << false << "-3" << "";
    QTest::newRow("long phone number") << 13800138000.0 << false << "13800138000" << "";
    QTest::newRow("shortest form of a sum") << 0.1 + 0.2 << false << "0.30000000000000004" << "";
    // The 1900 date system counts a 29 February 1900 as serial 60, so 59 is 28 February and 61 is
    // 1 March.
    QTest::newRow("day before the leap day that never was") << 59.0 << false << "59" << "1900-02-28";
    QTest::newRow("day after it") << 61.0 << false << "61" << "1900-03-01";
    QTest::newRow("a date") << 45356.0 << false << "45356" << "2024-03-05";
    // The 1904 system counts 1462 fewer days to the same date: 45356 - 1462 = 43894 names
    // 2024-03-05 too.
    QTest::newRow("1904 system") << 43894.0 << true << "43894" << "2024-03-05";
}

void TestImport::cellTexts()
{
    QFETCH(double, value);
    QFETCH(bool, from1904);
    QFETCH(QString, number);
    QFETCH(QString, date);
    QCOMPARE(NumberCellText(value), number);
    QCOMPARE(DateCellText(value, from1904), date);
}

void TestImport::ownExportsComeBackWhole_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("xls") << QStringLiteral("xls");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
    QTest::newRow("csv") << QStringLiteral("csv");
}

// Every cell of a register exported by our own writers comes back as it was, texts that look like
// numbers included: the writers write text cells.
void TestImport::ownExportsComeBackWhole()
{
    QFETCH(QString, suffix);
    TestRunDirectory run;
    QList<QStringList> trainees;
    for (int t = 0; t < 3; ++t) {
        QStringList fields;
        for (int c = 0; c < TraineeColumnCount; ++c)
            fields.append(QStringLiteral("%1-%2").arg(t).arg(c));
        // The fees must be amounts to come in at all.
        fields[TraineeColumnIndex(QStringLiteral("交费金额"))] = QStringLiteral("450%1").arg(t);
        // Fees become 4500, 4501 and 4502, and the other amounts -20.50, -20.51 and -20.52.
        fields[TraineeColumnIndex(QStringLiteral("学杂费"))] = QStringLiteral("-20.5%1").arg(t);
        trainees.append(fields);
    }
    // A leading zero, quotes with a comma, an amount written with ".0" and a date-like text must
    // all come back unchanged, not reformatted.
    trainees[0][0] = QStringLiteral("007");
    trainees[0][1] = QStringLiteral("欧阳 \"小\",明");
    trainees[0][TraineeColumnIndex(QStringLiteral("交费金额"))] = QStringLiteral("3200.0");
    trainees[0][8] = QStringLiteral("2024-3-5");
    // A character outside the BMP, a line break and a long text in one cell.
    trainees[1][28] = QStringLiteral("两行\n备注，𠀀") + QString(200, u'长');
    trainees[2][5] = QString();  // an empty cell in the middle
    trainees[2][28] = QString(); // and at the end of the row
    const QString source = run.filePath(QStringLiteral("source.mdb"));
    QVERIFY(MakeRegister(source, trainees));
    const QString file = run.filePath(QStringLiteral("list.") + suffix);
    {
        DatabaseConnection connection;
        QVERIFY(connection.open(source));
        QString error;
        // The same call writes each of the three suffixes.
        QVERIFY2(ExportRegister(connection, file, &error), qPrintable(error));
    }
    const QString target = run.filePath(QStringLiteral("target.mdb"));
    QVERIFY(MakeRegister(target));
    TraineeImport import;
    importInto(target, file, import);
    QVERIFY(import.ignoredTitles().isEmpty());
    for (const QString &column : TraineeColumnNames())
        QCOMPARE(StoredColumn(target, column), StoredColumn(source, column));
    // Zero NULLs: the empty cells came back as empty texts.
    QCOMPARE(storedCounts(target).nulls, 0);
}

void TestImport::xlsListRunsOnIntoLaterSheets_data()
{
    QTest::addColumn<int>("rowsPerSheet");
    QTest::addColumn<int>("trainees");
    QTest::addColumn<QString>("lastSheet"); // where the last trainee lands
    QTest::addColumn<qint64>("lastRow");
    // Sheets of three rows hold the title and two trainees each: trainees 1 and 2 on Sheet1, 3 and
    // 4 on Sheet2, and the fifth on Sheet3 at row 2.
    QTest::newRow("three small sheets") << 3 << 5 << QStringLiteral("Sheet3") << qint64(2);
    // XlsMaxRowsPerSheet - 1 trainees fill one sheet exactly under its title, the last at row
    // XlsMaxRowsPerSheet; a list of one sheet gives refusals no sheet name.
    QTest::newRow("a full sheet") << XlsMaxRowsPerSheet << XlsMaxRowsPerSheet - 1 << QString() << qint64(XlsMaxRowsPerSheet);
    // One trainee more starts Sheet2, where it stands at row 2 under the repeated title.
    QTest::newRow("one trainee over") << XlsMaxRowsPerSheet << XlsMaxRowsPerSheet << QStringLiteral("Sheet2") << qint64(2);
}

// A list our .xls export ran on into later sheets comes back whole, in order; the last trainee
// repeats the first one's 学员编号, so its refusal tells on which sheet it stands.
void TestImport::xlsListRunsOnIntoLaterSheets()
{
    QFETCH(int, rowsPerSheet);
    QFETCH(int, trainees);
    QFETCH(QString, lastSheet);
    QFETCH(qint64, lastRow);
    TestRunDirectory run;
    // The last trainee gets "1", the first trainee's number, so it is refused as a repeat of sheet
    // row 2.
    const auto number = [trainees](int row) { return QString::number(row == trainees - 1 ? 1 : row + 1); };
    const SheetTable table{{QStringLiteral("学员编号"), QStringLiteral("姓名")}, trainees, [&](int row, int column) {
                               return SheetCell(column == 0 ? number(row) : QStringLiteral("学员%1").arg(row + 1));
                           }};
    const QString file = run.filePath(QStringLiteral("list.xls"));
    QString error;
    QVERIFY2(WriteXlsFile(table, file, &error, rowsPerSheet), qPrintable(error));
    const QString target = run.filePath(QStringLiteral("target.mdb"));
    QVERIFY(MakeRegister(target));
    TraineeImport import;
    importInto(target, file, import);
    // rowCount counts every trainee read, the refused one included.
    QCOMPARE(import.rowCount(), trainees);
    QVERIFY(import.leftOutSheets().isEmpty());
    QCOMPARE(import.refusals().size(), 1);
    const TraineeImport::Refusal &refusal = import.refusals().front();
    QCOMPARE(refusal.sheet, lastSheet);
    QCOMPARE(refusal.sheetRow, lastRow);
    QCOMPARE(refusal.reason, QStringLiteral("学员编号与第2行重复"));
    if (!lastSheet.isEmpty())
        QCOMPARE(RefusalPlace(refusal), QStringLiteral("工作表“%1”第%2行").arg(lastSheet).arg(lastRow));
    const QStringList names = StoredColumn(target, QStringLiteral("姓名"));
    QCOMPARE(names.size(), trainees - 1);
    // The last stored name is that of the trainee before the refused one.
    QCOMPARE(names.back(), QStringLiteral("学员%1").arg(trainees - 1));
}

void TestImport::failedOrStoppedExportKeepsTheEarlierFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("xls") << QStringLiteral("xls");
    QTest::newRow("xlsx") << QStringLiteral("xlsx");
}

// A folder that is not there gets a message in the operator's words; a stopped export leaves the
// earlier file as it was and nothing else beside it.
void TestImport::failedOrStoppedExportKeepsTheEarlierFile()
{
    QFETCH(QString, suffix);
    TestRunDirectory run;
    const QString source = run.filePath(QStringLiteral("source.mdb"));
    QVERIFY(MakeRegister(source, {TraineeFields(QStringLiteral("1"), QStringLiteral("甲")), TraineeFields(QStringLiteral("2"), QStringLiteral("乙"))}));
    DatabaseConnection connection;
    QVERIFY(connection.open(source));

    const QString nowhere = run.filePath(QStringLiteral("没有的文件夹/list.") + suffix);
    QString error;
    // The folder 没有的文件夹 does not exist, so the file cannot be created.
    QVERIFY(!ExportRegister(connection, nowhere, &error));
    QCOMPARE(error, CannotCreateFileText(nowhere));
    QVERIFY(!QFile::exists(nowhere));

    const QString earlier = QStringLiteral("list.") + suffix;
    QVERIFY(run.writeFile(earlier, "earlier export"));
    // A progress callback that returns false stops the export at its first call.
    const auto stopAtOnce = [](qint64, qint64) { return false; };
    QVERIFY(!ExportRegister(connection, run.filePath(earlier), &error, stopAtOnce));
    QCOMPARE(error, ExportStoppedText());
    QCOMPARE(FileBytes(run.filePath(earlier)), QByteArray("earlier export"));
    // Only the earlier file and the register remain, so a stopped export leaves no temporary file.
    QCOMPARE(QDir(run.path()).entryList(QDir::Files), QStringList({earlier, QStringLiteral("source.mdb")}));
}

void TestImport::refusalsAndProposedNumbers()
{
    TestRunDirectory run;
    const QString registerPath = run.filePath(QStringLiteral("a.mdb"));
    // The newest trainee decides the proposed number, not the largest.
    QVERIFY(MakeRegister(registerPath, {TraineeFields(QStringLiteral("500"), QStringLiteral("甲")),
                                        TraineeFields(QStringLiteral("41"), QStringLiteral("乙"))}));
    const QString fifty = QString(49, u'名') + QStringLiteral("𠀀"); // 50 characters, 51 UTF-16 units
    // Proposals follow the newest trainee, 41, so rows 2, 5 and 7 get 42, 43 and 44; row 4 types
    // 42, which row 2 was given, so it is refused as a repeat of row 2, and row 3's 500 is in the
    // register already.
    QVERIFY(run.writeFile(QStringLiteral("list.csv"),
                          (QStringLiteral("姓名,学员编号,住址\n"
                                          "丙,,\n"        // 2: gets 42
                                          "丁,500,\n"     // 3: in the register
                                          "戊,42,\n"      // 4: as row 2
                                          "%1,,\n"        // 5: 50 characters fit; gets 43
                                          "己,77,%2\n"    // 6: an address of 51 characters
                                          "庚,,\n")       // 7: gets 44
                               .arg(fifty, QString(51, u'址')))
                              .toUtf8()));
    TraineeImport import;
    QString error;
    QVERIFY2(import.read(run.filePath(QStringLiteral("list.csv")), &error), qPrintable(error));
    DatabaseConnection connection;
    QVERIFY(connection.open(registerPath));
    QVERIFY2(import.plan(connection, &error), qPrintable(error));
    QCOMPARE(import.acceptedCount(), 3);
    QCOMPARE(import.refusals().size(), 3);
    const QList<qint64> rows{import.refusals()[0].sheetRow, import.refusals()[1].sheetRow, import.refusals()[2].sheetRow};
    // Refusals come in sheet row order.
    QCOMPARE(rows, (QList<qint64>{3, 4, 6}));
    QCOMPARE(import.refusals()[0].reason, QStringLiteral("学员编号已在登记册中"));
    QCOMPARE(import.refusals()[1].reason, QStringLiteral("学员编号与第2行重复"));
    QVERIFY2(import.refusals()[2].reason.contains(QStringLiteral("住址")), qPrintable(import.refusals()[2].reason));
    // A refusal keeps the number its row typed.
    QCOMPARE(import.refusals()[2].number, QStringLiteral("77"));
    QCOMPARE(import.write(connection, {}, &error), TraineeImport::Outcome::Written);
    connection.close();

    QCOMPARE(StoredColumn(registerPath, QStringLiteral("学员编号")),
             (QStringList{"500", "41", "42", "43", "44"}));
    // The first two names are the register's own; the 50-character name was stored whole.
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("姓名")).mid(2), (QStringList{"丙", fifty, "庚"}));
    QCOMPARE(storedCounts(registerPath).nulls, 2 * 27); // only the two trainees made by the fixture hold NULLs
}

// A spreadsheet keeps 15 digits of a number: an identity number typed as one was saved without
// its last digits, which the cell's text would hide (320103199702126000).
void TestImport::numberThatLostItsDigitsIsRefused()
{
    TestRunDirectory run;
    const QString registerPath = run.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath));
    const QString path = run.filePath(QStringLiteral("list.xlsx"));
    // text makes an inline string cell, number a cell holding only a numeric value.
    const auto text = [](const char *cell, const char *value) {
        return QByteArray("<c r=\"") + cell + "\" t=\"inlineStr\"><is><t>" + value + "</t></is></c>";
    };
    const auto number = [](const char *cell, const char *value) {
        return QByteArray("<c r=\"") + cell + "\"><v>" + value + "</v></c>";
    };
    writeZip(path, workbookParts(sheetXml(
        "<row r=\"1\">" + text("A1", "姓名") + text("B1", "身份证号码") + text("C1", "联系电话") + "</row>"
        "<row r=\"2\">" + text("A2", "甲") + number("B2", "3.20103199702126E+017") + "</row>"
        "<row r=\"3\">" + text("A3", "乙") + text("B3", "320103199702126123") + number("C3", "13800138000") + "</row>"
        "<row r=\"4\">" + text("A4", "丙") + number("B4", "999999999999999") + "</row>")));
    TraineeImport import;
    QString error;
    QVERIFY2(import.read(path, &error), qPrintable(error));
    DatabaseConnection connection;
    QVERIFY(connection.open(registerPath));
    QVERIFY2(import.plan(connection, &error), qPrintable(error));
    QCOMPARE(import.refusals().size(), 1);
    QCOMPARE(import.refusals()[0].sheetRow, 2);
    QVERIFY2(import.refusals()[0].reason.contains(QStringLiteral("身份证号码")), qPrintable(import.refusals()[0].reason));
    QCOMPARE(import.write(connection, {}, &error), TraineeImport::Outcome::Written);
    connection.close();
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("姓名")), (QStringList{"乙", "丙"}));
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("身份证号")), (QStringList{"320103199702126123", "999999999999999"}));
    // 丙 has no phone cell and gets an empty text.
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("联系电话")), (QStringList{"13800138000", ""}));
}

// The clerk may send a column elsewhere or leave it out; the title match is only a proposal.
void TestImport::clerksMatchDecides()
{
    TestRunDirectory run;
    const QString registerPath = run.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath));
    QVERIFY(run.writeFile(QStringLiteral("list.csv"), QStringLiteral("学员编号,姓名,班级\n1,张三,甲班\n").toUtf8()));
    TraineeImport import;
    QString error;
    QVERIFY(import.read(run.filePath(QStringLiteral("list.csv")), &error));
    // The proposal gives one register column per file column, -1 for none: 学员编号 and 姓名 match
    // columns 0 and 1, 班级 none.
    QCOMPARE(import.columnMatch(), (QList<int>{0, 1, -1}));
    const int remark = TraineeColumnIndex(QStringLiteral("备注"));
    import.matchColumn(2, remark);
    import.matchColumn(1, -1);
    import.matchColumn(0, 1); // 学员编号's cells into 姓名: the number is proposed now
    QCOMPARE(import.columnMatch(), (QList<int>{1, -1, remark}));
    // 姓名, now matched to nothing, is the title left out.
    QCOMPARE(import.ignoredTitles(), QStringList{QStringLiteral("姓名")});
    DatabaseConnection connection;
    QVERIFY(connection.open(registerPath));
    QVERIFY(import.plan(connection, &error));
    QCOMPARE(import.write(connection, {}, &error), TraineeImport::Outcome::Written);
    connection.close();
    // Nothing goes into 学员编号 any more, so the register proposes "1"; 姓名 gets the file's number
    // "1".
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("学员编号")), QStringList{"1"});
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("姓名")), QStringList{"1"});
    QCOMPARE(StoredColumn(registerPath, QStringLiteral("备注")), QStringList{QStringLiteral("甲班")});
}

void TestImport::stoppedImportWritesNothing()
{
    TestRunDirectory run;
    const QString registerPath = run.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath, {TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
    // 1000 trainees numbered 100 to 1099, none clashing with the register's "1".
    QByteArray csv = "学员编号,姓名\n";
    for (int n = 0; n < 1000; ++n)
        csv += QByteArray::number(n + 100) + ",x\n";
    QVERIFY(run.writeFile(QStringLiteral("list.csv"), csv));
    TraineeImport import;
    QString error;
    QVERIFY(import.read(run.filePath(QStringLiteral("list.csv")), &error));
    DatabaseConnection connection;
    QVERIFY(connection.open(registerPath));
    QVERIFY(import.plan(connection, &error));
    qint64 lastDone = -1;
    // Goes on while done is under half of total, so the first call at or past the half returns
    // false and ends the write.
    const auto stopHalfway = [&lastDone](qint64 done, qint64 total) {
        lastDone = done;
        return done < total / 2;
    };
    QCOMPARE(import.write(connection, stopHalfway, &error), TraineeImport::Outcome::Stopped);
    QVERIFY(lastDone >= 500);
    connection.close();
    // Only the trainee from before is there: the stopped write left none of the imported rows.
    QCOMPARE(storedCounts(registerPath).trainees, 1);
}

void TestImport::badFilesWriteNothing_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("message");

    // The fixture .xlsx is the base for the damaged archives below.
    QByteArray xlsx = FileBytes(Fixtures + QStringLiteral("/trainees.xlsx"));
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) % 256));
    QTest::newRow("0 bytes") << "list.csv" << QByteArray() << QStringLiteral("空的");
    QTest::newRow("binary named .csv") << "list.csv" << binary << QStringLiteral("不是CSV文本文件");
    // The first half of the archive loses its end, where a zip file keeps its central directory.
    QTest::newRow("zip cut short") << "list.xlsx" << xlsx.left(xlsx.size() / 2) << QStringLiteral("损坏");
    QByteArray scrambled = xlsx;
    // Bytes 200 to 1199 are flipped while the archive's end stays whole, so the damage is found
    // only in the contents.
    for (qsizetype i = 200; i < 1200; ++i)
        scrambled[i] = char(scrambled[i] ^ 0x5a);
    QTest::newRow("zip with damaged contents") << "list.xlsx" << scrambled << QStringLiteral("损坏");
    QTest::newRow("not a workbook, named .xls") << "list.xls" << binary << QStringLiteral("损坏");
    QTest::newRow("workbook cut short, named .xls")
        << "list.xls" << FileBytes(Fixtures + QStringLiteral("/trainees.xls")).left(3000) << QStringLiteral("损坏");
    // Neither "a" nor "b" matches a register title, and the read is refused with a message about
    // titles.
    QTest::newRow("text without a title") << "list.csv" << QByteArray("a,b\n1,2\n") << QStringLiteral("标题");
}

void TestImport::badFilesWriteNothing()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, message);
    TestRunDirectory run;
    const QString registerPath = run.filePath(QStringLiteral("a.mdb"));
    QVERIFY(MakeRegister(registerPath, {TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
    const QByteArray before = FileBytes(registerPath);
    QVERIFY(run.writeFile(name, bytes));
    TraineeImport import;
    QString error;
    QVERIFY(!import.read(run.filePath(name), &error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // No connection is opened in this test; the comparison shows the failed read changed nothing
    // in the register file.
    QCOMPARE(FileBytes(registerPath), before);
}

void TestImport::millionEmptyRows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("titled");
    QTest::addColumn<QString>("message");
    QTest::newRow("xlsx with titles") << "list.xlsx" << true << QStringLiteral("没有学员");
    QTest::newRow("xlsx without titles") << "list.xlsx" << false << QStringLiteral("没有任何内容");
    QTest::newRow("csv with titles") << "list.csv" << true << QStringLiteral("没有学员");
}

// A sheet whose used range runs to its last row, every row empty: read in one pass and told.
void TestImport::millionEmptyRows()
{
    QFETCH(QString, name);
    QFETCH(bool, titled);
    QFETCH(QString, message);
    TestRunDirectory run;
    const QString path = run.filePath(name);
    constexpr int Rows = 1000000;
    if (name.endsWith(u".csv")) {
        // The title row followed by a million empty records, each a lone newline.
        QVERIFY(run.writeFile(name, QByteArray("学员编号,姓名\n") + QByteArray(Rows, '\n')));
    } else {
        QByteArray rows = titled ? QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>姓名</t></is></c></row>") : QByteArray();
        for (int r = 2; r <= Rows; ++r)
            rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"B" + QByteArray::number(r) + "\" s=\"0\"/></row>";
        writeZip(path, workbookParts(sheetXml(rows)));
    }
    TraineeImport import;
    QString error;
    QVERIFY(!import.read(path, &error));
    // With titles the sheet has no trainees; without them it has nothing at all, and each case has
    // its own message.
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TestImport::xlsxParts_data()
{
    QTest::addColumn<QByteArray>("sheet");
    QTest::addColumn<QByteArray>("sharedStrings");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QString>("message"); // of a refusal; the rows are read otherwise

    // Numeric character references, an entry split into rich text runs with a phonetic guide,
    // CDATA, and an x: prefix on every element.
    const QByteArray strings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<x:sst xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<x:si><x:t>&#x59D3;&#21517;</x:t></x:si>"
        "<x:si><x:r><x:t xml:space=\"preserve\">张 </x:t></x:r><x:r><x:t>三</x:t></x:r>"
        "<x:rPh sb=\"0\" eb=\"1\"><x:t>zhang</x:t></x:rPh></x:si>"
        "<x:si><x:t><![CDATA[<老学员> & \"转来\"]]></x:t></x:si></x:sst>";
    QTest::newRow("shared strings: references, rich text runs, phonetic guides, CDATA, prefixes")
        << sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>2</v></c></row>"
                    "<row r=\"2\"><c r=\"A2\" t=\"s\"><v> 1 </v></c></row>")
        << strings << QList<QStringList>{{"1", "姓名", "<老学员> & \"转来\""}, {"2", "张 三"}} << QString();
    QTest::newRow("inline strings, numbers, odd white space, comments")
        << QByteArray("\xEF\xBB\xBF<?xml version='1.0'?>\n<!-- written by hand -->\n<s:worksheet xmlns:s=\"urn:s\">"
                      "<s:sheetData>\r\n  <s:row r='1' >\r\n    <s:c r='A1' t='inlineStr'><s:is><s:t>a&amp;b\r\nc</s:t></s:is></s:c>"
                      "\n    <s:c\n r=\"C1\"\n t=\"inlineStr\"\n><s:is><s:t>&lt;</s:t><s:t><![CDATA[>]]></s:t></s:is></s:c>"
                      "<s:c r=\"D1\"><s:v>3200.0</s:v></s:c><s:c r=\"E1\" t=\"b\"><s:v>1</s:v></s:c>"
                      "</s:row>\r\n</s:sheetData></s:worksheet>")
        << QByteArray() << QList<QStringList>{{"1", "a&b\nc", "", "<>", "3200", "TRUE"}} << QString();
    QTest::newRow("end tag of another element")
        << sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</is></t></c></row>") << QByteArray()
        << QList<QStringList>{} << QStringLiteral("文件已损坏");
    // &nbsp; is not one of XML's predefined entities, so it cannot be resolved.
    QTest::newRow("unknown entity") << sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c></row>")
                                    << QByteArray() << QList<QStringList>{} << QStringLiteral("文件已损坏");
    // Twenty bytes off the end take the closing tags with them.
    QTest::newRow("sheet cut short") << sheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>").chopped(20)
                                     << QByteArray() << QList<QStringList>{} << QStringLiteral("文件已损坏");
    QTest::newRow("shared strings not well formed")
        << sheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>") << QByteArray("<sst><si><t>a</si></sst>")
        << QList<QStringList>{} << QStringLiteral("文件已损坏");
    // A few kilobytes that unpack to far more text than the file's size allows are refused as
    // too large: before, one long shared text in every cell of a sheet took gigabytes.
    const QString tooLarge = QStringLiteral("文件中的工作表太大，无法导入，请分成几个较小的文件。");
    const auto sharedTexts = [](const QList<QByteArray> &texts) -> QByteArray {
        QByteArray xml = "<sst>";
        for (const QByteArray &text : texts)
            xml += "<si><t>" + text + "</t></si>";
        return xml + "</sst>";
    };
    // Makes the given number of rows, each with one cell, without a cell reference, pointing at
    // shared string 0.
    const auto firstSharedTextIn = [](int rows) {
        QByteArray xml;
        for (int r = 1; r <= rows; ++r)
            xml += "<row r=\"" + QByteArray::number(r) + "\"><c t=\"s\"><v>0</v></c></row>";
        return sheetXml(xml);
    };
    const QByteArray longText(8 << 20, 'a');
    // 8 MiB of text in each of three cells, 24 MiB in all, is refused.
    QTest::newRow("one long shared text in every cell")
        << firstSharedTextIn(3) << sharedTexts({longText}) << QList<QStringList>{} << tooLarge;
    const QByteArray shorterText(512 << 10, 'a');
    const QString shorter = QString::fromLatin1(shorterText);
    // 512 KiB in each of three cells, 1.5 MiB in all, is read.
    QTest::newRow("a shorter shared text in every cell") << firstSharedTextIn(3) << sharedTexts({shorterText})
                                                         << QList<QStringList>{{"1", shorter}, {"2", shorter}, {"3", shorter}}
                                                         << QString();
    const QByteArray thirdOfIt(3 << 20, 'b');
    // Three shared texts of 3 MiB, 9 MiB in all, are refused though the one cell uses only one of
    // them.
    QTest::newRow("shared texts alone beyond it")
        << firstSharedTextIn(1) << sharedTexts({thirdOfIt, thirdOfIt, thirdOfIt}) << QList<QStringList>{} << tooLarge;
    QTest::newRow("one cell of many long text runs")
        << sheetXml("<row r=\"1\"><c t=\"inlineStr\"><is>" + QByteArray("<t>" + thirdOfIt + "</t>").repeated(4)
                    + "</is></c></row>")
        << QByteArray() << QList<QStringList>{} << tooLarge;
    QByteArray farApart;
    for (int r = 1; r <= 300; ++r)
        farApart += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>1</v></c><c r=\"XFD"
                    + QByteArray::number(r) + "\"><v>1</v></c></row>";
    // A and XFD are the first and last of 16384 columns, so 300 rows span 300 × 16384 = 4,915,200
    // cell places for two values a row.
    QTest::newRow("cells far apart in every row") << sheetXml(farApart) << QByteArray() << QList<QStringList>{} << tooLarge;
    QTest::newRow("a DOCTYPE with an entity of its own")
        << QByteArray("<!DOCTYPE worksheet [<!ENTITY big \"xxxxxxxx\">]><worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                      "t=\"inlineStr\"><is><t>&big;</t></is></c></row></sheetData></worksheet>")
        << QByteArray() << QList<QStringList>{} << QStringLiteral("文件已损坏");
}

// The sheet and shared string parts as spreadsheet programs may write them, and parts that are
// not well formed, which are refused with the message for a damaged workbook.
void TestImport::xlsxParts()
{
    QFETCH(QByteArray, sheet);
    QFETCH(QByteArray, sharedStrings);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QString, message);
    TestRunDirectory run;
    const QString path = run.filePath(QStringLiteral("list.xlsx"));
    // The archive is built anew from each row's sheet and shared strings.
    writeZip(path, workbookParts(sheet, sharedStrings));
    SheetRows read;
    QString error;
    // ReadXlsx is called directly, without the import's plan and write.
    const bool ok = ReadXlsx(path, read, &error);
    if (!message.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(error.contains(message), qPrintable(error));
        return;
    }
    QVERIFY2(ok, qPrintable(error));
    QCOMPARE(SheetRowTexts(read), rows);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no widgets.
QTEST_GUILESS_MAIN(TestImport)
#include "test_import.moc"
