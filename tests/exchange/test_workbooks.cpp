// The workbook writers, checked by reading their files back with readers that share no code
// with them: libfreexl for .xls (and xlrd where libfreexl falls short), unzip and the sheet
// XML for .xlsx.

#include "exchange/XlsWriter.h"
#include "exchange/XlsxWriter.h"
#include "XlsReader.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtEndian>
#include <QtTest>

#include <memory>

using namespace vanteo;
using vanteo::test::Sheet;
using vanteo::test::readXls;

namespace {

using Rows = QList<QStringList>;

SheetTable tableOf(const QStringList &titles, const Rows &rows)
{
    return {titles, int(rows.size()), [rows](int r, int c) { return rows.at(r).at(c); }};
}

// A long list of distinct texts, computed on demand so nothing is held twice; padding makes
// each text longer.
SheetTable generatedTable(int rowCount, int columns, int padding = 0)
{
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << QStringLiteral("列%1").arg(c + 1);
    const QString tail(padding, QLatin1Char('.'));
    return {titles, rowCount, [tail](int r, int c) {
                return c == 0 ? QString::number(r + 1)
                              : QStringLiteral("学员 %1/%2 remark").arg(r).arg(c) + tail;
            }};
}

// xlrd (Debian's python3-xlrd) reads texts that span several CONTINUE records, which
// libfreexl cannot. Its complaints about the file's structure go to stderr and fail the test.
const char *const XlrdScript = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], logfile=sys.stderr)
sheets = []
for sheet in book.sheets():
    rows = [[[sheet.cell_type(r, c), sheet.cell_value(r, c) if sheet.cell_type(r, c) == xlrd.XL_CELL_TEXT else '']
             for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    sheets.append({'name': sheet.name, 'rows': rows})
json.dump(sheets, sys.stdout)
)";

const QString DebianPython = QStringLiteral("/usr/bin/python3");

bool haveXlrd()
{
    QProcess python;
    python.start(DebianPython, {QStringLiteral("-c"), QStringLiteral("import xlrd")});
    return python.waitForFinished(30000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

QList<Sheet> readXlsWithXlrd(const QString &path, QString *complaints)
{
    QList<Sheet> sheets;
    QProcess python;
    python.start(DebianPython, {QStringLiteral("-c"), QString::fromUtf8(XlrdScript), path});
    python.waitForFinished(120000);
    *complaints = QString::fromUtf8(python.readAllStandardError()).trimmed();
    const QJsonArray read = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    for (const QJsonValue &readSheet : read) {
        Sheet sheet;
        sheet.name = readSheet[QStringLiteral("name")].toString();
        const QJsonArray rows = readSheet[QStringLiteral("rows")].toArray();
        for (int r = 0; r < rows.size(); ++r) {
            QStringList row;
            const QJsonArray cells = rows.at(r).toArray();
            for (int c = 0; c < cells.size(); ++c) {
                const int type = cells.at(c)[0].toInt();
                if (type != 0 && type != 1 && sheet.nonText.isEmpty())  // 0 empty, 1 text
                    sheet.nonText = QStringLiteral("%1!R%2C%3").arg(sheet.name).arg(r + 1).arg(c + 1);
                row << cells.at(c)[1].toString();
            }
            sheet.rows << row;
        }
        sheets << sheet;
    }
    return sheets;
}

QByteArray unzipEntry(const QString &archive, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, entry});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

// "AB12" -> row 11, column 27 (both from zero).
QPair<int, int> cellPosition(QStringView reference)
{
    int column = 0;
    int i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        column = column * 26 + (reference[i].unicode() - 'A' + 1);
    return {reference.mid(i).toInt() - 1, column - 1};
}

QStringList sheetNames(const QByteArray &workbookXml)
{
    QStringList names;
    QXmlStreamReader reader(workbookXml);
    while (!reader.atEnd())
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QStringLiteral("sheet"))
            names << reader.attributes().value(QStringLiteral("name")).toString();
    return names;
}

// Only needed if the library ever stops writing inline strings.
QStringList sharedStrings(const QByteArray &sharedStringsXml)
{
    QStringList strings;
    QXmlStreamReader reader(sharedStringsXml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QStringLiteral("si"))
            strings << QString();
        else if (reader.isStartElement() && reader.name() == QStringLiteral("t"))
            strings.last() += reader.readElementText();
    }
    return strings;
}

// Absent cells of an .xlsx sheet read as empty texts (the library leaves empty texts out).
QList<Sheet> readXlsx(const QString &path)
{
    QList<Sheet> sheets;
    const QStringList names = sheetNames(unzipEntry(path, QStringLiteral("xl/workbook.xml")));
    const QStringList shared = sharedStrings(unzipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    for (int s = 0; s < names.size(); ++s) {
        Sheet sheet;
        sheet.name = names.at(s);
        QXmlStreamReader reader(unzipEntry(path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(s + 1)));
        while (!reader.atEnd()) {
            reader.readNext();
            if (!reader.isStartElement() || reader.name() != QStringLiteral("c"))
                continue;
            const auto [row, column] = cellPosition(reader.attributes().value(QStringLiteral("r")));
            const QString type = reader.attributes().value(QStringLiteral("t")).toString();
            QString text;
            while (!(reader.isEndElement() && reader.name() == QStringLiteral("c")) && !reader.atEnd()) {
                reader.readNext();
                if (reader.isStartElement() && (reader.name() == QStringLiteral("t") || reader.name() == QStringLiteral("v")))
                    text = reader.readElementText();
            }
            if (type == QStringLiteral("s"))
                text = shared.value(text.toInt());
            else if (type != QStringLiteral("inlineStr") && sheet.nonText.isEmpty())
                sheet.nonText = QStringLiteral("%1!R%2C%3").arg(sheet.name).arg(row + 1).arg(column + 1);
            while (sheet.rows.size() <= row)
                sheet.rows << QStringList();
            QStringList &cells = sheet.rows[row];
            while (cells.size() <= column)
                cells << QString();
            cells[column] = text;
        }
        if (reader.hasError())
            qWarning() << "sheet XML:" << reader.errorString();
        sheets << sheet;
    }
    return sheets;
}

// Checks that the sheets hold the table's titles and rows, split every rowsPerSheet rows with
// the titles on top of each sheet, and that every cell is a text cell or, for an empty text,
// no cell. With exactGrid the reader must also see each sheet's full size (libfreexl takes it
// from the sheet's DIMENSIONS record); the others only see rows that have cells.
enum class Grid { Exact, UpToLastCell };

void verifySheets(const QList<Sheet> &sheets, const SheetTable &table, int rowsPerSheet, Grid grid = Grid::UpToLastCell)
{
    const int dataRows = rowsPerSheet - 1;
    const int expectedSheets = std::max(1, (table.rowCount + dataRows - 1) / dataRows);
    QCOMPARE(sheets.size(), expectedSheets);
    const int columns = int(table.titles.size());
    for (int s = 0; s < expectedSheets; ++s) {
        const Sheet &sheet = sheets.at(s);
        QCOMPARE(sheet.name, QStringLiteral("Sheet%1").arg(s + 1));
        QVERIFY2(sheet.nonText.isEmpty(), qPrintable(QStringLiteral("not a text cell: ") + sheet.nonText));
        const int firstRow = s * dataRows;
        const int rows = std::min(dataRows, table.rowCount - firstRow);
        const bool rowsFit = grid == Grid::Exact ? sheet.rows.size() == rows + 1 : sheet.rows.size() <= rows + 1;
        QVERIFY2(rowsFit, qPrintable(QStringLiteral("%1 has %2 rows").arg(sheet.name).arg(sheet.rows.size())));
        for (int r = 0; r <= rows; ++r) {
            const QStringList actual = sheet.rows.value(r);
            const bool columnsFit = grid == Grid::Exact ? actual.size() == columns : actual.size() <= columns;
            QVERIFY2(columnsFit, qPrintable(QStringLiteral("%1 row %2 has %3 cells").arg(sheet.name).arg(r + 1).arg(actual.size())));
            for (int c = 0; c < columns; ++c) {
                const QString expected = r == 0 ? table.titles.at(c) : table.cell(firstRow + r - 1, c).text().toString();
                if (actual.value(c) != expected)
                    QFAIL(qPrintable(QStringLiteral("%1 row %2 column %3: \"%4\", expected \"%5\"")
                                         .arg(sheet.name).arg(r + 1).arg(c + 1)
                                         .arg(actual.value(c).left(80), expected.left(80))));
            }
        }
    }
}

bool writeXlsFile(const SheetTable &table, const QString &path, QString *error = nullptr)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && WriteXls(table, file, error) && file.commit();
}

// A device that takes limit bytes and then fails like a full disk.
class FullDisk : public QIODevice
{
public:
    explicit FullDisk(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        if (m_written + size > m_limit) {
            setErrorString(QStringLiteral("No space left on device"));
            return -1;
        }
        m_written += size;
        return size;
    }

private:
    qint64 m_limit;
    qint64 m_written = 0;
};

quint32 headerField(const QString &path, int offset)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray header = file.read(512);
    return header.size() == 512 ? qFromLittleEndian<quint32>(header.constData() + offset) : 0;
}

} // namespace

class TestWorkbooks : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void xlsHoldsTheList_data() { addListCases(); }
    void xlsHoldsTheList();
    void xlsxHoldsTheList_data() { addListCases(); }
    void xlsxHoldsTheList();
    void sharedStringsSplitAtRecordLimits_data();
    void sharedStringsSplitAtRecordLimits();
    void charactersBeyondTheBmpAreNeverSplit_data();
    void charactersBeyondTheBmpAreNeverSplit();
    void longTextsSpanManyRecords();
    void longListLosesNothing_data();
    void longListLosesNothing();
    void largeXlsUsesDifatSectors();
    void xlsReportsFailedWrites_data();
    void xlsReportsFailedWrites();
    void xlsRefusesWhatTheFormatCannotHold_data();
    void xlsRefusesWhatTheFormatCannotHold();
    void xlsxReplacesAnEarlierExport();
    void failedXlsxKeepsTheExistingFile();
    void failuresAreToldInChinese_data();
    void failuresAreToldInChinese();

private:
    void addListCases();
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWorkbooks::addListCases()
{
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<Rows>("rows");

    QTest::newRow("empty list: titles only") << QStringList{"编号", "姓名", "备注"} << Rows{};
    QTest::newRow("remarks with punctuation and Chinese")
        << QStringList{"姓名", "备注"}
        << Rows{{"O'Brien", "it's, \"quoted\""},
                {"张三", "<&> 学车备注，含标点"},
                {"", "line 1\nline 2"},
                {"  padded  ", "tab\there; semi;colon"}};
    QTest::newRow("amounts stay text")
        << QStringList{"金额", "应收"}
        << Rows{{"1500", "1,500"}, {"１５００", "-0.50"}, {"00123", "1E3"}, {"=1+1", "12.30"}};
    QTest::newRow("characters beyond Latin-1 and the BMP")
        << QStringList{"Spalte ä", "Ω"}
        << Rows{{"café", "naïve ÿ"}, {"Ωμέγα", "😀 emoji"}, {"\u00A0nbsp", "€ sign"}};
    QStringList wide;
    QStringList wideRow;
    for (int c = 0; c < XlsMaxColumns; ++c) {
        wide << QStringLiteral("列%1").arg(c + 1);
        wideRow << QString::number(c * 100);
    }
    QTest::newRow("the widest .xls sheet: 256 columns") << wide << Rows{wideRow, wideRow};
    QTest::newRow("hidden-width columns and empty cells")
        << QStringList{"序号", "", "隐藏列"} << Rows{{"1", "", ""}, {"", "", "x"}, {"", "", ""}};
}

void TestWorkbooks::xlsHoldsTheList()
{
    QFETCH(QStringList, titles);
    QFETCH(Rows, rows);
    const SheetTable table = tableOf(titles, rows);
    const QString file = path(QStringLiteral("list.xls"));
    QString error;
    QVERIFY2(writeXlsFile(table, file, &error), qPrintable(error));

    verifySheets(readXls(file), table, XlsMaxRowsPerSheet, Grid::Exact);
}

void TestWorkbooks::xlsxHoldsTheList()
{
    QFETCH(QStringList, titles);
    QFETCH(Rows, rows);
    const SheetTable table = tableOf(titles, rows);
    const QString file = path(QStringLiteral("list.xlsx"));
    QString error;
    QVERIFY2(WriteXlsx(table, file, &error), qPrintable(error));

    verifySheets(readXlsx(file), table, XlsxMaxRowsPerSheet);
}

// The SST record and its CONTINUE records hold at most 8224 bytes each. The first text is
// made to end a few bytes before that limit, so the next string's header, its first character
// or a two-byte character meets the boundary in every way. libfreexl reads a text split once,
// so each text here spans at most two records.
void TestWorkbooks::sharedStringsSplitAtRecordLimits_data()
{
    QTest::addColumn<int>("firstLength");
    // SST data: 8 bytes of counts, the title "T" (3 + 1), then the first text's 3-byte header.
    const int before = 8 + 4 + 3;
    for (int gap : {0, 1, 2, 3, 4, 5, 6, 7})
        QTest::addRow("first text ends %d bytes before the limit", gap) << (8224 - before - gap);
}

void TestWorkbooks::sharedStringsSplitAtRecordLimits()
{
    QFETCH(int, firstLength);
    Rows rows{{QString(firstLength, QLatin1Char('a'))},
              {QString(4000, QChar(0x5B66))},       // 8,000 bytes of UTF-16
              {QStringLiteral("after the split")},
              {QString(8000, QLatin1Char('b'))},     // 8,000 bytes, compressed
              {QStringLiteral("中") + QString(3000, QLatin1Char('c'))}};
    for (int i = 0; i < 2000; ++i)  // many distinct texts of mixed widths
        rows << QStringList{i % 3 ? QStringLiteral("备注%1 %2").arg(i).arg(QString(i % 97, QChar(0x8F66)))
                                  : QStringLiteral("remark %1 %2").arg(i).arg(QString(i % 89, QLatin1Char('x')))};
    const SheetTable table = tableOf({QStringLiteral("T")}, rows);
    const QString file = path(QStringLiteral("strings.xls"));
    QString error;
    QVERIFY2(writeXlsFile(table, file, &error), qPrintable(error));

    verifySheets(readXls(file), table, XlsMaxRowsPerSheet, Grid::Exact);
}

// A character beyond the BMP is two UTF-16 units that must stay in one record: readers refuse
// the whole workbook when a record ends between them. The first text is made to end
// 0 to 12 bytes before the first record's limit, so the record ends in the next string's
// header, before its first character, and between and inside each of its pairs. The names
// after it meet the later limits wherever they fall, as a real list would.
void TestWorkbooks::charactersBeyondTheBmpAreNeverSplit_data()
{
    QTest::addColumn<int>("firstLength");
    QTest::addColumn<QString>("lead");
    // SST data: 8 bytes of counts, the title "T" (3 + 1), then the first text's 3-byte header.
    const int before = 8 + 4 + 3;
    for (int gap = 0; gap <= 12; ++gap) {
        QTest::addRow("pairs from the start, %d bytes left", gap) << (8224 - before - gap) << QString();
        QTest::addRow("one BMP character first, %d bytes left", gap) << (8224 - before - gap) << QStringLiteral("张");
    }
}

void TestWorkbooks::charactersBeyondTheBmpAreNeverSplit()
{
    QFETCH(int, firstLength);
    QFETCH(QString, lead);
    const QString emoji = QStringLiteral("\U0001F600");
    const QString rarest = QStringLiteral("\U00020BB7");  // a CJK character beyond the BMP
    Rows rows{{QString(firstLength, QLatin1Char('a'))},
              {lead + (emoji + rarest).repeated(50) + QStringLiteral("尾")},
              {QStringLiteral("after the pairs")}};
    for (int i = 0; i < 1500; ++i) {
        const QString name = QStringLiteral("学员%1").arg(i);
        rows << QStringList{i % 2 ? name + emoji : emoji.repeated(1 + i % 3) + name};
    }
    const SheetTable table = tableOf({QStringLiteral("T")}, rows);
    const QString file = path(QStringLiteral("pairs.xls"));
    QString error;
    QVERIFY2(writeXlsFile(table, file, &error), qPrintable(error));

    verifySheets(readXls(file), table, XlsMaxRowsPerSheet, Grid::Exact);
    // libfreexl joins the pieces before decoding them; xlrd, like other readers, decodes each
    // record's piece on its own and refuses the workbook when a pair is cut.
    if (!haveXlrd())
        QSKIP("needs Debian's python3-xlrd");
    QString complaints;
    const QList<Sheet> sheets = readXlsWithXlrd(file, &complaints);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints.right(300)));
    verifySheets(sheets, table, XlsMaxRowsPerSheet);
}

// Texts up to Excel's 32,767 characters span up to eight records, each continuation starting
// with the flags byte again; the texts after them must still be found.
void TestWorkbooks::longTextsSpanManyRecords()
{
    if (!haveXlrd())
        QSKIP("needs Debian's python3-xlrd");
    Rows rows{{QString(MaxCellTextLength, QChar(0x6C49)), QStringLiteral("short")},
              {QString(MaxCellTextLength, QLatin1Char('L')), QStringLiteral("ü")},
              {QStringLiteral("x").repeated(10001) + QString(12000, QChar(0x5B57)), QString()},
              {QStringLiteral("中文").repeated(7000), QStringLiteral("last")}};
    const SheetTable table = tableOf({QStringLiteral("备注"), QStringLiteral("B")}, rows);
    const QString file = path(QStringLiteral("long-texts.xls"));
    QString error;
    QVERIFY2(writeXlsFile(table, file, &error), qPrintable(error));

    QString complaints;
    const QList<Sheet> sheets = readXlsWithXlrd(file, &complaints);
    QVERIFY2(complaints.isEmpty(), qPrintable(complaints));
    verifySheets(sheets, table, XlsMaxRowsPerSheet);
}

void TestWorkbooks::longListLosesNothing_data()
{
    QTest::addColumn<bool>("xlsx");
    QTest::addColumn<int>("sheets");
    QTest::newRow("xls: two sheets") << false << 2;
    QTest::newRow("xlsx: one sheet") << true << 1;
}

void TestWorkbooks::longListLosesNothing()
{
    QFETCH(bool, xlsx);
    QFETCH(int, sheets);
    const SheetTable table = generatedTable(70000, 3);
    const QString file = path(xlsx ? QStringLiteral("long.xlsx") : QStringLiteral("long.xls"));
    QString error;
    QVERIFY2(xlsx ? WriteXlsx(table, file, &error) : writeXlsFile(table, file, &error), qPrintable(error));

    const QList<Sheet> read = xlsx ? readXlsx(file) : readXls(file);
    QCOMPARE(read.size(), sheets);
    verifySheets(read, table, xlsx ? XlsxMaxRowsPerSheet : XlsMaxRowsPerSheet, xlsx ? Grid::UpToLastCell : Grid::Exact);
}

// More than 109 FAT sectors (a workbook stream over ~7 MB) need DIFAT sectors, and more than
// 236 a chain of them (over ~15 MB): here 60,000 distinct texts of ~280 bytes each make ~18 MB.
void TestWorkbooks::largeXlsUsesDifatSectors()
{
    const SheetTable table = generatedTable(20000, 4, 120);
    const QString file = path(QStringLiteral("large.xls"));
    QString error;
    QVERIFY2(writeXlsFile(table, file, &error), qPrintable(error));

    QVERIFY(headerField(file, 0x2C) > 109 + 127);  // FAT sectors
    QVERIFY(headerField(file, 0x48) >= 2);         // DIFAT sectors
    verifySheets(readXls(file), table, XlsMaxRowsPerSheet, Grid::Exact);
}

void TestWorkbooks::xlsReportsFailedWrites_data()
{
    QTest::addColumn<int>("failAfter");  // bytes taken; negative: that many before the end

    QTest::newRow("refused at once") << 0;
    QTest::newRow("disk full in a sheet") << 100000;
    QTest::newRow("disk full in the allocation table") << -100;
}

void TestWorkbooks::xlsReportsFailedWrites()
{
    QFETCH(int, failAfter);
    const SheetTable table = generatedTable(5000, 3);
    QBuffer whole;
    whole.open(QIODevice::WriteOnly);
    QVERIFY(WriteXls(table, whole));
    const qint64 limit = failAfter >= 0 ? failAfter : whole.size() + failAfter;
    QVERIFY(limit < whole.size());

    FullDisk disk(limit);
    QString error;
    QVERIFY(!WriteXls(table, disk, &error));
    QCOMPARE(error, WorkbookWriteFailedText());

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ReadOnly device")));
    QVERIFY(!WriteXls(table, readOnly, &error));
}

void TestWorkbooks::xlsRefusesWhatTheFormatCannotHold_data()
{
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("longestText");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("256 columns") << 256 << 10 << true;
    QTest::newRow("257 columns") << 257 << 10 << false;
    QTest::newRow("a text of 32,767 characters") << 2 << MaxCellTextLength << true;
    QTest::newRow("a text of 32,768 characters") << 2 << MaxCellTextLength + 1 << false;
}

void TestWorkbooks::xlsRefusesWhatTheFormatCannotHold()
{
    QFETCH(int, columns);
    QFETCH(int, longestText);
    QFETCH(bool, accepted);
    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << QStringLiteral("c%1").arg(c);
    const SheetTable table{titles, 3, [longestText](int r, int c) {
                               return r == 2 && c == 1 ? QString(longestText, QChar(0x5B57)) : QStringLiteral("x");
                           }};
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QString error;
    QCOMPARE(WriteXls(table, buffer, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
}

void TestWorkbooks::xlsxReplacesAnEarlierExport()
{
    const QString file = path(QStringLiteral("again.xlsx"));
    QVERIFY(WriteXlsx(generatedTable(50, 4), file));
    QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));

    const SheetTable second = tableOf({QStringLiteral("姓名")}, {{QStringLiteral("李四")}});
    QString error;
    QVERIFY2(WriteXlsx(second, file, &error), qPrintable(error));

    verifySheets(readXlsx(file), second, XlsxMaxRowsPerSheet);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("again.xlsx")});
    QCOMPARE(QFile::permissions(file) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
}

void TestWorkbooks::failedXlsxKeepsTheExistingFile()
{
    const QString file = path(QStringLiteral("kept.xlsx"));
    {
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("earlier export");
    }
    // Excel's limit for one cell: the library refuses a longer text half-way through the list.
    const SheetTable table{{QStringLiteral("备注")}, 10, [](int r, int) {
                               return r == 7 ? QString(MaxCellTextLength + 1, QLatin1Char('z')) : QStringLiteral("ok");
                           }};
    QString error;
    QVERIFY(!WriteXlsx(table, file, &error));
    QVERIFY(!error.isEmpty());

    QFile kept(file);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("earlier export"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("kept.xlsx")});

    // A directory that does not exist cannot take the temporary file.
    QVERIFY(!WriteXlsx(table, path(QStringLiteral("missing/out.xlsx")), &error));
    QVERIFY(!error.isEmpty());
}

// The operator reads every failure in Chinese: no English of the library or of the system
// inside it (a folder named in it aside).
void TestWorkbooks::failuresAreToldInChinese_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("failure");
    for (const char *format : {"xls", "xlsx"}) {
        for (const char *failure : {"too many columns", "text too long", "title too long"})
            QTest::addRow("%s: %s", format, failure) << QString::fromLatin1(format) << QString::fromLatin1(failure);
    }
    QTest::newRow("xls: disk full") << QStringLiteral("xls") << QStringLiteral("disk full");
    QTest::newRow("xlsx: missing folder") << QStringLiteral("xlsx") << QStringLiteral("missing folder");
}

void TestWorkbooks::failuresAreToldInChinese()
{
    QFETCH(QString, format);
    QFETCH(QString, failure);
    const bool xlsx = format == QLatin1String("xlsx");
    const QString tooLong(MaxCellTextLength + 1, QLatin1Char('z'));
    SheetTable table = generatedTable(20, 2);
    if (failure == QLatin1String("too many columns")) {
        table = generatedTable(2, (xlsx ? XlsxMaxColumns : XlsMaxColumns) + 1);
    } else if (failure == QLatin1String("text too long")) {
        table.cell = [tooLong](int r, int c) { return r == 7 && c == 1 ? tooLong : QStringLiteral("ok"); };
    } else if (failure == QLatin1String("title too long")) {
        table.titles[1] = tooLong;
    }
    const QString folder = failure == QLatin1String("missing folder") ? path(QStringLiteral("missing")) : m_dir->path();
    const QString file = QDir(folder).filePath(QStringLiteral("list.") + format);

    QString error;
    if (xlsx) {
        QVERIFY(!WriteXlsx(table, file, &error));
    } else if (failure == QLatin1String("disk full")) {
        FullDisk disk(1000);
        QVERIFY(!WriteXls(table, disk, &error));
    } else {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(!WriteXls(table, out, &error));
    }
    QVERIFY(!QFile::exists(file));
    QVERIFY2(error.contains(QRegularExpression(QStringLiteral("[\\x{4E00}-\\x{9FFF}]"))), qPrintable(error));
    QString words = error;
    words.remove(QDir::toNativeSeparators(folder));
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestWorkbooks)
#include "test_workbooks.moc"
