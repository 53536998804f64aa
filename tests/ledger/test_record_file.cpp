// Record files: field lists, record numbering, GBK widths, single-precision numbers, files that
// are not record files, and entries surviving a writer killed at random moments.
#include "ledger/RecordFile.h"
#include "support/TestRunDirectory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <cfloat>
#include <limits>

using namespace vanteo;
using Field = RecordFile::Field;
using FieldType = RecordFile::FieldType;

namespace {

// The four-field list most cases create files with: three text fields of widths 20, 20 and 50, and
// one number field whose width is 0. entry() builds its values in the same order.
QList<Field> incomeFields()
{
    return {
        {QStringLiteral("收入类型"), FieldType::Text, 20},
        {QStringLiteral("收入金额"), FieldType::Number, 0},
        {QStringLiteral("收入时间"), FieldType::Text, 20},
        {QStringLiteral("备注信息"), FieldType::Text, 50},
    };
}

// A one-field list, passed to create only where the create is expected to be refused.
QList<Field> typeFields()
{
    return {{QStringLiteral("收入类型值"), FieldType::Text, 20}};
}

// Flattens a field list into name:type:width strings so two lists can be compared with QCOMPARE
// and a mismatch prints readably. A field that is lost, reordered or retyped shows up as a
// differing string.
QStringList describe(const QList<Field> &fields)
{
    QStringList out;
    for (const Field &f : fields)
        out.append(QStringLiteral("%1:%2:%3").arg(f.name).arg(f.type == FieldType::Text ? "text" : "number").arg(f.width));
    return out;
}

// Entry n as the crash writer makes it, and as the other cases use it.
QVariantList entry(int n)
{
    // For n = 3 this gives a type text ending in 3, the number 3.0f, a time text ending in 3 and a
    // remark ending in 3. The amount is a float so it compares exactly with values read back from
    // single-precision storage.
    const QString s = QString::number(n);
    return {QStringLiteral("类型") + s, float(n), QStringLiteral("2024-01-") + s, QStringLiteral("备注") + s};
}

// count distinct Chinese characters, so a cut shows which ones were kept.
QString han(int count)
{
    QString s;
    // Characters run upward from U+4E00, so han(10) is a prefix of han(11) and a correct cut keeps
    // exactly the leading characters.
    for (int i = 0; i < count; ++i)
        s += QChar(char16_t(0x4E00 + i));
    return s;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What a case left in the run directory, temporary and journal files included (the run
// directory's own config folder aside).
QStringList entriesOf(const QString &dir)
{
    // Sorted by name so lists compare in a stable order. Hidden entries are included so dot-files
    // left behind are seen too.
    QStringList entries = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    entries.removeOne(QStringLiteral("config"));
    return entries;
}

// Runs statements on a file straight through SQLite, to build files the class would never make.
bool runSql(const QString &path, const QStringList &statements, QVariantList *firstColumn = nullptr)
{
    // ok starts true, and each statement runs only while every earlier step succeeded. Rows from
    // every statement append their first column to firstColumn, so several queries concatenate
    // their values.
    bool ok = true;
    {
        // The inner scope ends db's life before removeDatabase runs, so the named connection is no
        // longer in use when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        ok = db.open();
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            ok = ok && query.exec(statement);
            while (ok && firstColumn && query.next())
                firstColumn->append(query.value(0));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return ok;
}

// Overwrites the last page of an SQLite file, which holds records once the file has grown, and
// marks the file changed so that a connection holding its pages reads them again.
bool damageLastPage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    // In the SQLite header the page size is a big-endian 16-bit value at offset 16, and the file
    // change counter is a 32-bit value at offset 24.
    const QByteArray header = file.read(28);
    const int sizeField = quint8(header[16]) << 8 | quint8(header[17]);
    // In the SQLite format a stored page size of 1 means 65536, which does not fit in 16 bits.
    const int pageSize = sizeField == 1 ? 65536 : sizeField;
    // Requiring at least four pages keeps the first page, which holds the header and schema, away
    // from the overwrite. The whole last page is filled with one repeated byte.
    if (file.size() < 4 * pageSize || !file.seek(file.size() - pageSize) || file.write(QByteArray(pageSize, '\xA5')) != pageSize)
        return false;
    QByteArray counter = header.mid(24, 4);
    // Only the lowest counter byte is raised. A byte of 255 wraps to 0 with no carry, which still
    // changes the counter's value.
    counter[3] = char(quint8(counter[3]) + 1);
    return file.seek(24) && file.write(counter) == 4;
}

// Sets the row id of every record on the record table's only page to 0, as a damaged disk might:
// the keys are then out of order and a walk from key to greater key finds no end.
bool zeroRowIdsOfFirstLeaf(const QString &path)
{
    QVariantList root;
    if (!runSql(path, {QStringLiteral("select rootpage from sqlite_master where name = '记录表'")}, &root))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const int sizeField = quint8(bytes[16]) << 8 | quint8(bytes[17]);
    const qsizetype pageSize = sizeField == 1 ? 65536 : sizeField;
    // Page numbers start at 1, so page N begins at (N-1) * pageSize. A missing result reads as 0
    // and gives a negative offset, and root page 1 gives 0; both are refused on the next line, as
    // is a page reaching past the end of the file.
    const qsizetype page = (root.value(0).toLongLong() - 1) * pageSize;
    if (root.isEmpty() || page <= 0 || page + pageSize > bytes.size() || quint8(bytes[page]) != 0x0D) // a table leaf
        return false;
    // Bytes 3 and 4 of a leaf page header hold its cell count, big-endian. The cell pointer array,
    // two bytes per cell, starts at byte 8.
    const int cells = quint8(bytes[page + 3]) << 8 | quint8(bytes[page + 4]);
    for (int c = 0; c < cells; ++c) {
        // Each cell pointer is an offset from the start of the page.
        const qsizetype cell = page + (quint8(bytes[page + 8 + 2 * c]) << 8 | quint8(bytes[page + 9 + 2 * c]));
        if (quint8(bytes[cell]) >= 0x80) // a payload size of one byte, then the row id
            return false;
        // Writing 0 over the byte after the payload size makes the row id the one-byte varint 0.
        // This relies on each row id taking a single byte, as row ids below 128 do.
        bytes[cell + 1] = '\0';
    }
    // The whole file is written back from its start in one write.
    return file.seek(0) && file.write(bytes) == bytes.size();
}

bool createWithEntries(const QString &path, int count)
{
    RecordFile file;
    // Record n then holds entry(n). The helper returns false at the first failed create, open or
    // append.
    if (!RecordFile::create(path, incomeFields()) || !file.open(path))
        return false;
    for (int n = 1; n <= count; ++n) {
        if (!file.appendRecord(entry(n)))
            return false;
    }
    return true;
}

} // namespace

// Each private slot is a test case run by QTest. A slot named X_data supplies rows that X reads
// with QFETCH. Each case works inside its own TestRunDirectory.
class TestRecordFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Checks that records come back in append order after a close and reopen, and how the current
    // record moves between them.
    void recordsKeepFileOrderAcrossReopen()
    {
        test::TestRunDirectory run;
        // Characters that mean something in a URI must still name this very file.
        const QString path = run.filePath(QStringLiteral("财务收入 #1%3F?.edb"));
        QVERIFY(RecordFile::create(path, incomeFields()));
        // Creation leaves only the file itself in the directory, with no journal or temporary file
        // beside it.
        QCOMPARE(entriesOf(run.path()), QStringList{QFileInfo(path).fileName()});

        RecordFile file;
        QVERIFY(file.open(path));
        QCOMPARE(describe(file.fields()), describe(incomeFields()));
        // Record numbers start at 1. An empty file opens with current record 0, meaning no record.
        QCOMPARE(file.recordCount(), 0);
        QCOMPARE(file.currentRecord(), 0);
        for (int n = 1; n <= 3; ++n) {
            QVERIFY(file.appendRecord(entry(n)));
            // Each append makes the new record current.
            QCOMPARE(file.currentRecord(), n);
        }
        file.close();
        QVERIFY(!file.isOpen());

        QVERIFY(file.open(path));
        QCOMPARE(file.readAll().value(), (QList<QVariantList>{entry(1), entry(2), entry(3)}));
        // Reopening a file that has records puts the current record on the first one.
        QCOMPARE(file.currentRecord(), 1);
        for (int n = 1; n <= 3; ++n) {
            QCOMPARE(file.currentRecord(), n);
            QCOMPARE(file.text(QStringLiteral("收入类型")), entry(n).at(0).toString());
            QCOMPARE(file.number(QStringLiteral("收入金额")), float(n));
            file.next();
        }
        // Moving past the last record sets the current record to 0, where text reads give an empty
        // string.
        QCOMPARE(file.currentRecord(), 0);
        QCOMPARE(file.text(QStringLiteral("收入类型")), QString());
        file.goTo(2);
        QCOMPARE(file.text(QStringLiteral("备注信息")), QStringLiteral("备注2"));
        // goTo beyond recordCount lands on 0 rather than on the last record.
        file.goTo(4);
        QCOMPARE(file.currentRecord(), 0);
        file.goToFirst();
        QCOMPARE(file.currentRecord(), 1);
    }

    // write changes one field of the current record, writeRecord replaces all of it, and
    // appendBlank adds an empty record. Every refused call afterwards must leave the file as it
    // was, which a second RecordFile confirms.
    void writesActOnTheCurrentRecordOnly()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("财务收入.edb"));
        QVERIFY(createWithEntries(path, 3));
        RecordFile file;
        QVERIFY(file.open(path));

        file.goTo(2);
        // 7.5 is passed as a double but is exact as a float, so the expected list can hold 7.5f.
        QVERIFY(file.write(QStringLiteral("收入金额"), 7.5));
        QVERIFY(file.write(QStringLiteral("备注信息"), QStringLiteral("改过")));
        file.goTo(3);
        const QVariantList replaced{QStringLiteral("学费"), 9.0f, QStringLiteral("2024-02-01"), QString()};
        QVERIFY(file.writeRecord(replaced));
        QVERIFY(file.appendBlank());
        QCOMPARE(file.currentRecord(), 4);

        QVariantList second = entry(2);
        second[1] = 7.5f;
        second[3] = QStringLiteral("改过");
        // A blank record reads as empty text in each text field and 0.0f in the number field.
        const QVariantList blank{QString(), 0.0f, QString(), QString()};
        const QList<QVariantList> expected{entry(1), second, replaced, blank};
        QCOMPARE(file.readAll().value(), expected);

        // Nothing to act on, or nothing that fits the field list: refused, nothing changes.
        QVERIFY(!file.write(QStringLiteral("没有这个字段"), QStringLiteral("x")));
        // A list one value short of the four fields is refused by both writeRecord and
        // appendRecord.
        QVERIFY(!file.writeRecord(entry(5).mid(0, 3)));
        QVERIFY(!file.appendRecord(entry(5).mid(0, 3)));
        // After goTo(9) on four records there is no current record, so field writes, record writes
        // and delete are all refused.
        file.goTo(9);
        QVERIFY(!file.write(QStringLiteral("备注信息"), QStringLiteral("x")));
        QVERIFY(!file.writeRecord(entry(5)));
        QVERIFY(!file.deleteCurrent());

        // A separate object reopens the file, so the check covers what reached the disk and not
        // only the first object's state.
        RecordFile again;
        QVERIFY(again.open(path));
        QCOMPARE(again.readAll().value(), expected);
    }

    // Each row gives the record count, the record to delete, the entries that remain in order, and
    // the expected current record afterwards. For example, deleting record 2 of 4 leaves entries
    // 1, 3 and 4 with record 2 current, now holding entry 3. Deleting the last record leaves no
    // current record.
    void deleteRenumbers_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("deleted");
        QTest::addColumn<QList<int>>("remaining");
        QTest::addColumn<int>("current");
        QTest::newRow("first") << 4 << 1 << QList<int>{2, 3, 4} << 1;
        QTest::newRow("middle") << 4 << 2 << QList<int>{1, 3, 4} << 2;
        QTest::newRow("last") << 4 << 4 << QList<int>{1, 2, 3} << 0;
        QTest::newRow("only") << 1 << 1 << QList<int>{} << 0;
    }

    void deleteRenumbers()
    {
        QFETCH(int, records);
        QFETCH(int, deleted);
        QFETCH(QList<int>, remaining);
        QFETCH(int, current);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("财务收入.edb"));
        QVERIFY(createWithEntries(path, records));

        RecordFile file;
        QVERIFY(file.open(path));
        file.goTo(deleted);
        QVERIFY(file.deleteCurrent());
        QCOMPARE(file.currentRecord(), current);
        // current - 1 turns the one-based record number into an index into remaining. In the
        // middle row, current 2 picks entry 3.
        if (current > 0)
            QCOMPARE(file.text(QStringLiteral("收入类型")), entry(remaining.at(current - 1)).at(0).toString());

        QList<QVariantList> expected;
        for (int n : remaining)
            expected.append(entry(n));
        RecordFile again;
        QVERIFY(again.open(path));
        QCOMPARE(again.readAll().value(), expected);
        // A fresh object's recordCount must agree with the number of records read.
        QCOMPARE(again.recordCount(), int(remaining.size()));
    }

    // clear empties the records but keeps the field list, and numbering restarts: after reopening,
    // the first append is record 1 and is the only record read back.
    void clearKeepsTheFieldList()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("财务收入.edb"));
        QVERIFY(createWithEntries(path, 3));
        RecordFile file;
        QVERIFY(file.open(path));
        file.goTo(2);
        QVERIFY(file.clear());
        QCOMPARE(file.recordCount(), 0);
        QCOMPARE(file.currentRecord(), 0);
        file.close();

        QVERIFY(file.open(path));
        QCOMPARE(describe(file.fields()), describe(incomeFields()));
        QVERIFY(file.appendRecord(entry(7)));
        QCOMPARE(file.currentRecord(), 1);
        QCOMPARE(file.readAll().value(), QList<QVariantList>{entry(7)});
    }

    // Widths count GBK bytes: an ASCII letter takes one and each han() character takes two. Width
    // 20 keeps 10 of 11 characters. Width 4 after "a" has used 3 bytes, so the next character,
    // which would end at byte 5, is dropped whole. In the mixed row, ab plus one character fill 4
    // bytes, c ends exactly at 5, and d would need byte 6.
    void textIsCutToItsGbkWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("kept");
        QTest::newRow("type of eleven characters") << 20 << han(11) << han(10);
        QTest::newRow("remark of 30 characters") << 50 << han(30) << han(25);
        QTest::newRow("width ends inside a character") << 4 << QStringLiteral("a") + han(2) << QStringLiteral("a") + han(1);
        QTest::newRow("mixed, exact fit") << 5 << QStringLiteral("ab") + han(1) + QStringLiteral("cd")
                                          << QStringLiteral("ab") + han(1) + QStringLiteral("c");
        QTest::newRow("4,000-character remark") << 50 << han(4000) << han(25);
        QTest::newRow("fits") << 20 << QStringLiteral("现金") << QStringLiteral("现金");
        QTest::newRow("empty") << 20 << QString() << QString();
    }

    // The same input goes through appendRecord into the first field and through write into the
    // second. Both must read back cut to the same kept text.
    void textIsCutToItsGbkWidth()
    {
        QFETCH(int, width);
        QFETCH(QString, input);
        QFETCH(QString, kept);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("t.edb"));
        const QList<Field> fields{{QStringLiteral("值"), FieldType::Text, width}, {QStringLiteral("另一个"), FieldType::Text, width}};
        QVERIFY(RecordFile::create(path, fields));
        RecordFile file;
        QVERIFY(file.open(path));

        // Both ways of writing cut alike.
        QVERIFY(file.appendRecord({input, QString()}));
        QVERIFY(file.write(QStringLiteral("另一个"), input));
        QCOMPARE(file.text(QStringLiteral("值")), kept);
        QCOMPARE(file.readAll().value(), (QList<QVariantList>{{kept, kept}}));
    }

    // 0.1 as a double differs from 0.1f. 16777217 needs 25 significant bits and rounds to 16777216
    // in a float's 24-bit significand. Text is parsed as a number. FLT_MAX is the largest value
    // still stored.
    void numbersAreSinglePrecision_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<float>("expected");
        QTest::newRow("0.1") << QVariant(0.1) << 0.1f;
        QTest::newRow("beyond 24 bits") << QVariant(16777217.0) << 16777216.0f;
        QTest::newRow("text") << QVariant(QStringLiteral("12.5")) << 12.5f;
        QTest::newRow("largest float") << QVariant(double(FLT_MAX)) << FLT_MAX;
    }

    // Each input is stored twice, once by appendRecord and once by write on a blank record.
    // number() must equal the float exactly, not within a tolerance.
    void numbersAreSinglePrecision()
    {
        QFETCH(QVariant, input);
        QFETCH(float, expected);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("n.edb"));
        QVERIFY(RecordFile::create(path, {{QStringLiteral("金额"), FieldType::Number, 0}}));
        RecordFile file;
        QVERIFY(file.open(path));
        QVERIFY(file.appendRecord({input}));
        QVERIFY(file.appendBlank());
        QVERIFY(file.write(QStringLiteral("金额"), input));
        QVERIFY(file.number(QStringLiteral("金额")) == expected);
        file.close();

        // The file itself holds the float's value, not the double's: any other reader of the
        // file sums what the ledger sums.
        QVariantList stored;
        QVERIFY(runSql(path, {QStringLiteral("select \"金额\" from \"记录表\"")}, &stored));
        QCOMPARE(stored.size(), 2);
        // Both rows must widen to exactly double(expected). The failure message prints 17
        // significant digits, so a value stored as the unrounded double shows how it differs.
        for (const QVariant &value : stored)
            QVERIFY2(value.toDouble() == double(expected), qPrintable(QString::number(value.toDouble(), 'g', 17)));
    }

    // 1e40 is beyond FLT_MAX and cannot become a finite float. Text that parses to nan or inf,
    // text that is no number, empty text and an invalid QVariant are all refused as well.
    void unstorableNumbersAreRefused_data()
    {
        QTest::addColumn<QVariant>("input");
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("inf") << QVariant(std::numeric_limits<double>::infinity());
        QTest::newRow("-inf") << QVariant(-std::numeric_limits<double>::infinity());
        QTest::newRow("too large for a float") << QVariant(1e40);
        QTest::newRow("text nan") << QVariant(QStringLiteral("nan"));
        QTest::newRow("text inf") << QVariant(QStringLiteral("inf"));
        QTest::newRow("letters") << QVariant(QStringLiteral("abc"));
        QTest::newRow("empty text") << QVariant(QString(""));
        QTest::newRow("no value") << QVariant();
    }

    // Each refused path must leave the file unchanged: the failed append keeps record 1 current,
    // and the single existing entry reads back untouched.
    void unstorableNumbersAreRefused()
    {
        QFETCH(QVariant, input);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("财务收入.edb"));
        QVERIFY(createWithEntries(path, 1));
        RecordFile file;
        QVERIFY(file.open(path));

        QVariantList values = entry(2);
        values[1] = input;
        QVERIFY(!file.appendRecord(values));
        QCOMPARE(file.currentRecord(), 1);
        QVERIFY(!file.write(QStringLiteral("收入金额"), input));
        QVERIFY(!file.writeRecord(values));
        QCOMPARE(file.readAll().value(), QList<QVariantList>{entry(1)});
    }

    // Names are limited to 16 GBK bytes: eight han() characters make 16 bytes and pass, while nine
    // make 18 and fail, as does a 17-letter ASCII name. Text widths run from 1 to 1024. An emoji
    // has no GBK encoding. Duplicates are refused even when the names differ only in letter case.
    void fieldListLimits_data()
    {
        QTest::addColumn<QList<Field>>("fields");
        QTest::addColumn<bool>("accepted");
        // Text fields default to width 10.
        const auto text = [](const QString &name, int width = 10) { return Field{name, FieldType::Text, width}; };
        QTest::newRow("16-byte names, widths 1 and 1024")
            << QList<Field>{text(han(8), 1), text(QStringLiteral("abcdefghijklmnop"), 1024)} << true;
        QTest::newRow("names SQL would trip over")
            << QList<Field>{text(QStringLiteral("say\"hi")), text(QStringLiteral("rowid")), text(QStringLiteral("序号")),
                            {QStringLiteral("select"), FieldType::Number, 0}}
            << true;
        QTest::newRow("no fields") << QList<Field>{} << false;
        QTest::newRow("empty name") << QList<Field>{text(QString())} << false;
        QTest::newRow("17-byte name") << QList<Field>{text(QStringLiteral("abcdefghijklmnopq"))} << false;
        QTest::newRow("nine Chinese characters") << QList<Field>{text(han(9))} << false;
        QTest::newRow("name GBK cannot hold") << QList<Field>{text(QStringLiteral("a\U0001F600"))} << false;
        QTest::newRow("same name twice") << QList<Field>{text(QStringLiteral("类型")), text(QStringLiteral("类型"))} << false;
        QTest::newRow("names differing in case") << QList<Field>{text(QStringLiteral("Amount")), text(QStringLiteral("AMOUNT"))} << false;
        QTest::newRow("text width 0") << QList<Field>{text(QStringLiteral("a"), 0)} << false;
        QTest::newRow("text width 1025") << QList<Field>{text(QStringLiteral("a"), 1025)} << false;
    }

    // A refused list must leave the run directory empty. An accepted one must reopen with the same
    // list and take a record with a value in every field, including fields whose names clash with
    // SQL words or row id naming.
    void fieldListLimits()
    {
        QFETCH(QList<Field>, fields);
        QFETCH(bool, accepted);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("f.edb"));
        QCOMPARE(RecordFile::create(path, fields), accepted);
        if (!accepted) {
            QCOMPARE(entriesOf(run.path()), QStringList());
            return;
        }
        RecordFile file;
        QVERIFY(file.open(path));
        QCOMPARE(describe(file.fields()), describe(fields));
        QVariantList values;
        for (const Field &field : fields)
            values.append(field.type == FieldType::Text ? QVariant(QStringLiteral("x")) : QVariant(2.0f));
        QVERIFY(file.appendRecord(values));
        QCOMPARE(file.readAll().value(), QList<QVariantList>{values});
        for (const Field &field : fields) {
            if (field.type == FieldType::Text)
                QCOMPARE(file.text(field.name), QStringLiteral("x"));
        }
    }

    // Another desk's file, whatever it holds, even bytes that are no database, is never made
    // anew; nor is a file made where only a journal lies, which SQLite would play back into it.
    void createNeverReplacesAFileNorLeavesAHalfOne_data()
    {
        QTest::addColumn<QString>("there");
        QTest::newRow("record file") << QStringLiteral("record file");
        QTest::newRow("noise") << QStringLiteral("noise");
        QTest::newRow("journal alone") << QStringLiteral("journal alone");
        QTest::newRow("wal alone") << QStringLiteral("wal alone");
    }

    void createNeverReplacesAFileNorLeavesAHalfOne()
    {
        QFETCH(QString, there);
        test::TestRunDirectory run;
        const QString name = QStringLiteral("收入类型.edb");
        const QString path = run.filePath(name);
        // Four starting states: a real record file with three entries; 5000 bytes that are no
        // database; or only a rollback journal, or only a write-ahead log, beside where the file
        // would be.
        if (there == u"record file")
            QVERIFY(createWithEntries(path, 3));
        else if (there == u"noise")
            QVERIFY(run.writeFile(name, QByteArray(5000, '\x5a')));
        else
            QVERIFY(run.writeFile(name + (there == u"journal alone" ? QStringLiteral("-journal") : QStringLiteral("-wal")),
                                  QByteArray(5000, '\x5a')));
        // A snapshot of every file's bytes, compared after the refused creates, catches any write,
        // any new file and any removed journal.
        const QMap<QString, QByteArray> before = test::DirectorySnapshot(run.path());

        QVERIFY(!RecordFile::create(path, typeFields()));
        // A refused field list, or a directory that is not there, writes nothing either.
        QVERIFY(!RecordFile::create(run.filePath(QStringLiteral("新.edb")), {{QStringLiteral("a"), FieldType::Text, 0}}));
        QVERIFY(!RecordFile::create(run.filePath(QStringLiteral("无此目录/收入类型.edb")), typeFields()));
        QCOMPARE(test::DirectorySnapshot(run.path()), before);
        // The original record file must still open and hold its three entries.
        if (there == u"record file") {
            RecordFile file;
            QVERIFY(file.open(path));
            QCOMPARE(file.readAll().value(), (QList<QVariantList>{entry(1), entry(2), entry(3)}));
        }
    }

    void openOnAMissingFileCreatesNothing()
    {
        test::TestRunDirectory run;
        RecordFile file;
        QVERIFY(!file.open(run.filePath(QStringLiteral("财务收入.edb"))));
        QVERIFY(!file.isOpen());
        // The directory stays empty, so open neither creates the file nor leaves a journal behind.
        QCOMPARE(entriesOf(run.path()), QStringList());
    }

    void openRefusesWhatIsNotARecordFile_data()
    {
        QTest::addColumn<QString>("kind");
        // Each kind names one way a file at the path fails to be a record file. The row name also
        // serves as the value the test switches on.
        for (const char *kind : {"random bytes", "empty file", "other database", "extra table", "extra column",
                                 "field list row missing", "directory", "damaged page", "number beyond single precision",
                                 "infinite number", "number as text", "text wider than its bytes", "text as bytes",
                                 "text with a zero character", "order key apart from the row id", "table without row ids",
                                 "row ids out of order on their page"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    // Builds the file for the kind and records its bytes and the directory listing. It then checks
    // that open is refused, that the object behaves as closed, and that nothing reaches the disk.
    void openRefusesWhatIsNotARecordFile()
    {
        QFETCH(QString, kind);
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("x.edb"));
        if (kind == QLatin1String("random bytes")) {
            QByteArray bytes(8192, '\0');
            // A fixed seed makes the random bytes the same on every run.
            QRandomGenerator rng(5);
            // 8192 bytes are filled as 2048 32-bit values.
            rng.fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            QVERIFY(run.writeFile(QStringLiteral("x.edb"), bytes));
        } else if (kind == QLatin1String("empty file")) {
            QVERIFY(run.writeFile(QStringLiteral("x.edb"), QByteArray()));
        } else if (kind == QLatin1String("other database")) {
            // A valid SQLite file, but with a table the class does not know.
            QVERIFY(runSql(path, {QStringLiteral("create table 学员管理 (学员编号 text, 姓名 text)"),
                                  QStringLiteral("insert into 学员管理 values ('1', '王')")}));
        } else if (kind == QLatin1String("directory")) {
            QVERIFY(QDir(run.path()).mkdir(QStringLiteral("x.edb")));
        } else if (kind == QLatin1String("damaged page")) {
            // Enough entries for the file to meet damageLastPage's four-page minimum, which the
            // QVERIFY below checks.
            QVERIFY(createWithEntries(path, 200));
            QVERIFY(damageLastPage(path));
        } else if (kind.startsWith(QLatin1String("number")) || kind.startsWith(QLatin1String("text")) || kind.startsWith(QLatin1String("infinite"))) {
            // Values the class never writes, put in past the file's own checks as another program could.
            const QString set = kind == QLatin1String("number beyond single precision") ? QStringLiteral("收入金额 = 1e300")
                : kind == QLatin1String("infinite number")                             ? QStringLiteral("收入金额 = -9e999")
                : kind == QLatin1String("number as text")                              ? QStringLiteral("收入金额 = 'inf'")
                : kind == QLatin1String("text wider than its bytes")                   ? QStringLiteral("收入时间 = '%1'").arg(han(11))
                : kind == QLatin1String("text as bytes")                               ? QStringLiteral("备注信息 = x'4142'")
                                                                                       : QStringLiteral("备注信息 = 'a' || char(0) || 'b'");
            QVERIFY(createWithEntries(path, 3));
            // 1e300 fits a double but not a float. SQLite parses -9e999 as negative infinity.
            // 'inf' is a text value in the number field. Eleven han() characters are 22 GBK bytes
            // against a width of 20. x'4142' is a blob literal. char(0) puts a zero character
            // inside text. Only row 2 changes, so a good record lies on each side of it.
            QVERIFY(runSql(path, {QStringLiteral("pragma ignore_check_constraints = on"),
                                  QStringLiteral("update 记录表 set %1 where rowid = 2").arg(set)}));
        } else if (kind.startsWith(QLatin1String("row ids out of order"))) {
            QVERIFY(createWithEntries(path, 3));
            QVERIFY(zeroRowIdsOfFirstLeaf(path));
        } else if (kind.startsWith(QLatin1String("order key")) || kind.startsWith(QLatin1String("table without"))) {
            // The same columns, but the order key is no longer the row id: keys may then come in
            // any order and of any type, and a walk through the records never reached the end.
            QVERIFY(createWithEntries(path, 3));
            QVariantList definition;
            // The table's own create statement is read back, so the rebuilt table keeps the same
            // columns.
            QVERIFY(runSql(path, {QStringLiteral("select sql from sqlite_master where name = '记录表'")}, &definition));
            QString create = definition.value(0).toString();
            if (kind.startsWith(QLatin1String("order key")))
                create.replace(QStringLiteral("INTEGER PRIMARY KEY"), QStringLiteral("INTEGER PRIMARY KEY DESC"));
            else
                create += QStringLiteral(" WITHOUT ROWID");
            // Rows are copied in descending key order. The key of row 2 is then set to the text
            // 'x', which an ordinary key column accepts.
            QVERIFY(runSql(path, {QStringLiteral("alter table 记录表 rename to 旧记录表"), create,
                                  QStringLiteral("insert into 记录表 select * from 旧记录表 order by 1 desc"),
                                  QStringLiteral("drop table 旧记录表"),
                                  QStringLiteral("update 记录表 set 记录在文件中的顺序 = 'x' where 记录在文件中的顺序 = 2")}));
        } else {
            QVERIFY(createWithEntries(path, 2));
            // Otherwise the change is one of three: an extra table, an extra column in the record
            // table, or the field list losing the row whose 序号 is 4.
            const QString change = kind == QLatin1String("extra table")
                                       ? QStringLiteral("create table 其他 (a text)")
                                   : kind == QLatin1String("extra column")
                                       ? QStringLiteral("alter table 记录表 add column 多余 text")
                                       : QStringLiteral("delete from 字段表 where 序号 = 4");
            QVERIFY(runSql(path, {change}));
        }
        // Bytes and listing are taken after setup, so the comparisons below show that the refused
        // open wrote nothing.
        const QByteArray before = bytesOf(path);
        const QStringList entries = entriesOf(run.path());

        RecordFile file;
        QVERIFY(!file.open(path));
        QVERIFY(!file.isOpen());
        // A refused open leaves the object with no records, and appends on it fail.
        QCOMPARE(file.recordCount(), 0);
        QVERIFY(!file.appendRecord(entry(1)));
        QCOMPARE(bytesOf(path), before);
        QCOMPARE(entriesOf(run.path()), entries);
    }

    // The file is damaged after it was opened: a read that stops early gives nothing, not the
    // records before the damage.
    void readThatStopsEarlyGivesNothing()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("财务收入.edb"));
        QVERIFY(createWithEntries(path, 200));
        RecordFile file;
        QVERIFY(file.open(path));
        // The first read succeeds while the file is whole.
        QCOMPARE(file.readAll().value().size(), 200);
        // The overwritten last page lies past the early records, so a read that stopped there
        // would have records it could return.
        QVERIFY(damageLastPage(path));
        QVERIFY(!file.readAll().has_value());
        RecordFile again;
        // A fresh open of the damaged file is refused too.
        QVERIFY(!again.open(path));
    }

    // A writer killed at random moments, many times over: the file always opens, keeps every
    // entry whose append had returned, in order, and holds no half-written entry.
    void entriesSurviveAKilledWriter()
    {
        test::TestRunDirectory run;
        const QString path = run.filePath(QStringLiteral("财务收入.edb"));
        // A new seed each run, printed so that a failing run can be repeated with the same random
        // choices.
        const quint32 seed = QRandomGenerator::global()->generate();
        QRandomGenerator rng(seed);
        qInfo("seed %u", seed);

        // confirmed is the highest entry number the writer has printed over all rounds so far.
        // stored is the record count found in the last round that was checked.
        int confirmed = 0;
        int stored = 0;
        for (int round = 0; round < 25; ++round) {
            QProcess writer;
            // CRASH_WRITER is a path string defined at build time. Every round runs a new writer
            // on the same file, and the checks below expect records numbered 1, 2, 3 onward across
            // rounds.
            writer.start(QStringLiteral(CRASH_WRITER), {path});
            QVERIFY(writer.waitForStarted());
            // Killed once it has confirmed a few more entries, however slow the machine; every
            // fourth round as soon as it has started, often before the file is first complete.
            const int wanted = round % 4 == 0 ? 0 : int(rng.bounded(1, 6));
            QByteArray out;
            while (out.count('\n') < wanted) {
                // waitForReadyRead(-1) waits without a timeout. If the writer exits first it
                // returns false, and the failure shows the writer's stderr.
                QVERIFY2(writer.waitForReadyRead(-1), writer.readAllStandardError().constData());
                out += writer.readAllStandardOutput();
            }
            if (rng.bounded(2))
                QThread::usleep(rng.bounded(20000));
            writer.kill();
            QVERIFY(writer.waitForFinished());
            // A killed process reports CrashExit. A normal exit would mean the writer stopped on
            // its own before the kill.
            QCOMPARE(writer.exitStatus(), QProcess::CrashExit);

            // Only whole lines: the kill may cut the last one short.
            out += writer.readAllStandardOutput();
            // left(lastIndexOf + 1) drops a trailing partial line. With no newline at all,
            // lastIndexOf gives -1 and left(0) keeps nothing.
            const QList<QByteArray> lines = out.left(out.lastIndexOf('\n') + 1).split('\n');
            for (const QByteArray &line : lines) {
                if (line.isEmpty())
                    continue;
                bool ok = false;
                const int n = line.toInt(&ok);
                // Numbers must rise strictly across lines and rounds, so a repeated or lower
                // confirmation fails.
                QVERIFY2(ok && n > confirmed, line.constData());
                confirmed = n;
            }

            // With nothing ever confirmed the file may not exist yet. Once it exists, it must open
            // even if no entry was confirmed.
            if (confirmed == 0 && !QFile::exists(path))
                continue; // killed before the file was first complete
            RecordFile file;
            QVERIFY2(file.open(path), qPrintable(QStringLiteral("round %1").arg(round)));
            const QList<QVariantList> records = file.readAll().value();
            // More records than confirmations are allowed, since an append can reach the file
            // before its line is printed or read.
            QVERIFY2(records.size() >= confirmed, qPrintable(QStringLiteral("round %1: %2 of %3").arg(round).arg(records.size()).arg(confirmed)));
            // Every stored record, confirmed or not, must be the whole next entry in sequence, so
            // a half-written or reordered entry fails.
            for (int i = 0; i < records.size(); ++i)
                QCOMPARE(records.at(i), entry(i + 1));
            stored = int(records.size());
        }
        qInfo("%d entries confirmed, %d stored", confirmed, stored);
        // At least one entry must have been confirmed over the 25 rounds, so the checks above did
        // test surviving entries.
        QVERIFY(confirmed > 0);
    }
};

// The test class is declared in this .cpp, so its meta-object code comes from including
// test_record_file.moc at the end of the file.
QTEST_GUILESS_MAIN(TestRecordFile)
#include "test_record_file.moc"
