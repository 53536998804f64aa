// The settings file: profile-string reads and writes that leave the rest of the file alone.

#include "data/Gbk.h"
#include "data/SettingsFile.h"
#include "support/TestRunDirectory.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <unistd.h>

using namespace vanteo;
using namespace Qt::StringLiterals;
using vanteo::test::TestRunDirectory;

namespace {

// The file name a default SettingsFile uses inside the run directory, as the first test checks
// against settings.path().
const QString FileName = u"Dorvik.ini"_s;

// A file that cannot be opened reads as empty bytes, the same as an empty file.
QByteArray readRaw(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// A file as an operator might have edited it: comments, odd spacing, another section, a line
// that is not valid GBK, LF line endings and no line ending at the end.
QByteArray handEditedFile()
{
    // The trailing bytes are added after GbkEncode, so the encoder never sees them. The file ends
    // without a line ending.
    return GbkEncode(u"; 驾校设置\n"
                     "[软件设置]\n"
                     "  驾校名称 =  \"  蓝天驾校 \"  \n"
                     "\n"
                     "[隐藏列]\n"
                     "; 列号 = 9,\n"
                     "列号=3\n"
                     "other = x\n"
                     "\n"
                     "\n"
                     "[其他]\n"
                     "列号=7,"_s)
           + "\n\xFF\x81 garbage";
}

} // namespace

class TestSettingsFile : public QObject
{
    Q_OBJECT

private slots:
    void hideTwoColumnsThenShowAll();
    void handEditedValueWithoutFinalComma();
    void handEditedUtf8LinesReadAsTyped();
    void parseHiddenColumns_data();
    void parseHiddenColumns();
    void missingFileSectionOrKeyReadsEmpty();
    void writeCreatesFile();
    void read_data();
    void read();
    void writeKeepsOtherLines();
    void writeAddsKeyAtEndOfItsSection();
    void writeAddsSectionAtEnd();
    void valuesReadBackExactly_data();
    void valuesReadBackExactly();
    void refusesWhatCannotBeWritten();
    void longValueCutOnRead();
    void writesGbkBytes();
    void readOnlyFileIsKept();
    void readOnlyDirectoryFails();
    void unwritablePathFails();
};

void TestSettingsFile::hideTwoColumnsThenShowAll()
{
    TestRunDirectory dir;
    const SettingsFile settings;
    QCOMPARE(settings.path(), dir.filePath(FileName));

    // Each hide reads the current value and writes back AppendHiddenColumn's result. Hiding 3 and
    // then 5 gives "3,5,".
    auto hide = [&](int column) {
        const QString old = settings.read(HiddenColumnsSection, HiddenColumnsKey);
        return settings.write(HiddenColumnsSection, HiddenColumnsKey, AppendHiddenColumn(old, column));
    };
    QVERIFY(hide(3));
    QVERIFY(hide(5));
    QCOMPARE(settings.read(HiddenColumnsSection, HiddenColumnsKey), u"3,5,"_s);
    QCOMPARE(ParseHiddenColumns(settings.read(HiddenColumnsSection, HiddenColumnsKey)),
             QList<int>({3, 5}));

    // Writing an empty value keeps the key, now empty. The file made from nothing uses CRLF line
    // endings.
    QVERIFY(settings.write(HiddenColumnsSection, HiddenColumnsKey, QString()));
    QCOMPARE(settings.read(HiddenColumnsSection, HiddenColumnsKey), QString());
    QCOMPARE(readRaw(settings.path()), GbkEncode(u"[隐藏列]\r\n列号=\r\n"_s));
}

void TestSettingsFile::handEditedValueWithoutFinalComma()
{
    TestRunDirectory dir;
    QVERIFY(dir.writeFile(FileName, GbkEncode(u"[隐藏列]\r\n列号=3\r\n"_s)));
    const SettingsFile settings;
    const QString old = settings.read(HiddenColumnsSection, HiddenColumnsKey);
    QVERIFY(settings.write(HiddenColumnsSection, HiddenColumnsKey, AppendHiddenColumn(old, 5)));
    // A hand-written "3" without a final comma, followed by appending 5, gives "35,". That parses
    // as the single column 35, and this test pins that behaviour.
    QCOMPARE(settings.read(HiddenColumnsSection, HiddenColumnsKey), u"35,"_s);
    QCOMPARE(ParseHiddenColumns(u"35,"_s), QList<int>({35}));
}

void TestSettingsFile::handEditedUtf8LinesReadAsTyped()
{
    TestRunDirectory dir;
    // A GBK file from the program, with a section added in an editor that writes UTF-8.
    QVERIFY(dir.writeFile(FileName, GbkEncode(u"[软件设置]\r\n驾校名称=明远驾校\r\n"_s)
                                        + u"[服务器]\n地址1=postgresql://办公室/school\n"_s.toUtf8()));
    SettingsFile settings;
    QCOMPARE(settings.read(u"服务器", u"地址1"), u"postgresql://办公室/school"_s);
    QCOMPARE(settings.read(u"软件设置", u"驾校名称"), u"明远驾校"_s);
    QVERIFY(settings.write(u"服务器", u"地址2", u"postgresql://二楼/school"_s));
    QCOMPARE(settings.read(u"服务器", u"地址1"), u"postgresql://办公室/school"_s);
    QCOMPARE(settings.read(u"服务器", u"地址2"), u"postgresql://二楼/school"_s);
}

void TestSettingsFile::parseHiddenColumns_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QList<int>>("columns");
    // Each comma ends an entry, and nothing after the last comma is counted. An entry reads its
    // leading digits after blanks, and an entry with none reads as 0, so "a,7x," gives {0, 7}.
    QTest::newRow("empty") << QString() << QList<int>();
    QTest::newRow("two") << "3,5," << QList<int>({3, 5});
    QTest::newRow("empty between commas is 0") << "3,,5," << QList<int>({3, 0, 5});
    QTest::newRow("no final comma") << "3" << QList<int>({3});
    QTest::newRow("only commas") << ",," << QList<int>({0, 0});
    QTest::newRow("repeated") << "4,4," << QList<int>({4, 4});
    QTest::newRow("no leading digits") << "a,7x," << QList<int>({0, 7});
    QTest::newRow("blanks") << " 12 ,28," << QList<int>({12, 28});
}

void TestSettingsFile::parseHiddenColumns()
{
    QFETCH(QString, value);
    QFETCH(QList<int>, columns);
    QCOMPARE(ParseHiddenColumns(value), columns);
}

void TestSettingsFile::missingFileSectionOrKeyReadsEmpty()
{
    TestRunDirectory dir;
    const SettingsFile settings;
    QCOMPARE(settings.read(SchoolSection, SchoolNameKey), QString());
    QVERIFY(!QFile::exists(settings.path())); // reading never creates the file

    QVERIFY(dir.writeFile(FileName, GbkEncode(u"[隐藏列]\r\n列号=1,\r\n"_s)));
    QCOMPARE(settings.read(SchoolSection, SchoolNameKey), QString());
    // The section exists but this key does not.
    QCOMPARE(settings.read(HiddenColumnsSection, u"其他"), QString());

    // A directory in the file's place cannot be read either.
    QVERIFY(QDir(dir.path()).mkdir(u"sub"_s));
    // A folder named like the settings file sits where the file would be read.
    QVERIFY(QDir(dir.filePath(u"sub"_s)).mkdir(FileName));
    QCOMPARE(SettingsFile(dir.filePath(u"sub/"_s + FileName)).read(SchoolSection, SchoolNameKey),
             QString());
}

void TestSettingsFile::writeCreatesFile()
{
    TestRunDirectory dir;
    const SettingsFile settings;
    QVERIFY(settings.write(HiddenColumnsSection, HiddenColumnsKey, u"3,"_s));
    QCOMPARE(readRaw(settings.path()), GbkEncode(u"[隐藏列]\r\n列号=3,\r\n"_s));
}

void TestSettingsFile::read_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Blanks around the value and one pair of quotes are stripped, and the blanks inside the
    // quotes are kept.
    QTest::newRow("blanks and quotes around value") << u"软件设置"_s << u"驾校名称"_s << u"  蓝天驾校 "_s;
    // The line starting with ';' is a comment, so the value comes from 列号=3.
    QTest::newRow("comment line is not the key") << u"隐藏列"_s << u"列号"_s << u"3"_s;
    // The value ends at its line end, before the trailing bytes.
    QTest::newRow("key of another section") << u"其他"_s << u"列号"_s << u"7,"_s;
    QTest::newRow("ascii case ignored") << u"隐藏列"_s << u"OTHER"_s << u"x"_s;
    QTest::newRow("blanks around names ignored") << u" 隐藏列 "_s << u" other"_s << u"x"_s;
    QTest::newRow("no such key") << u"其他"_s << u"other"_s << QString();
    // The comment text in brackets never opens a section.
    QTest::newRow("comment text is no section") << u"驾校设置"_s << u"列号"_s << QString();
}

void TestSettingsFile::read()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    TestRunDirectory dir;
    QVERIFY(dir.writeFile(FileName, handEditedFile()));
    QCOMPARE(SettingsFile().read(section, key), expected);
}

void TestSettingsFile::writeKeepsOtherLines()
{
    TestRunDirectory dir;
    const QByteArray before = handEditedFile();
    QVERIFY(dir.writeFile(FileName, before));
    const SettingsFile settings;

    QVERIFY(settings.write(HiddenColumnsSection, HiddenColumnsKey, u"3,5,"_s));
    QByteArray expected = before;
    // Only the value changes; the LF endings and every other line stay byte for byte.
    expected.replace(GbkEncode(u"\n列号=3\n"_s), GbkEncode(u"\n列号=3,5,\n"_s));
    QCOMPARE(readRaw(settings.path()), expected);

    // The key matches whatever its letter case and spacing; the file keeps its spelling.
    QVERIFY(settings.write(HiddenColumnsSection, u"OTHER", u"y"_s));
    // The matched line is rewritten as name=value, in the file's spelling of the name and without
    // the blanks around '='.
    expected.replace("\nother = x\n", "\nother=y\n");
    QCOMPARE(readRaw(settings.path()), expected);

    // Only the first of two same-named keys is the key.
    QVERIFY(dir.writeFile(FileName, "[s]\r\nk=1\r\nk=2\r\n"));
    QVERIFY(settings.write(u"s", u"k", u"9"_s));
    QCOMPARE(readRaw(settings.path()), QByteArray("[s]\r\nk=9\r\nk=2\r\n"));
}

void TestSettingsFile::writeAddsKeyAtEndOfItsSection()
{
    TestRunDirectory dir;
    QVERIFY(dir.writeFile(FileName, handEditedFile()));
    const SettingsFile settings;
    QVERIFY(settings.write(HiddenColumnsSection, u"新键", u"v"_s));
    QByteArray expected = handEditedFile();
    // After the section's last non-blank line, in the file's LF style.
    expected.replace("\nother = x\n", GbkEncode(u"\nother = x\n新键=v\n"_s));
    QCOMPARE(readRaw(settings.path()), expected);

    // The last section, whose last line has no line ending.
    QVERIFY(dir.writeFile(FileName, "[a]\r\nx=1\r\n[b]\r\ny=2"));
    QVERIFY(settings.write(u"b", u"z", u"3"_s));
    // The last line gets the CRLF ending it lacked, and the new key follows it in the same style.
    QCOMPARE(readRaw(settings.path()), QByteArray("[a]\r\nx=1\r\n[b]\r\ny=2\r\nz=3\r\n"));

    // An empty section at the end of the file.
    QVERIFY(dir.writeFile(FileName, "[a]\n"));
    // Section "A" matches "[a]" without regard to ASCII case.
    QVERIFY(settings.write(u"A", u"x", u"1"_s));
    QCOMPARE(readRaw(settings.path()), QByteArray("[a]\nx=1\n"));
}

void TestSettingsFile::writeAddsSectionAtEnd()
{
    TestRunDirectory dir;
    QVERIFY(dir.writeFile(FileName, handEditedFile()));
    const SettingsFile settings;
    // The new key goes into the existing section; the reads below check it.
    QVERIFY(settings.write(SchoolSection, u"Extra", u"1"_s)); // existing section, new key
    QVERIFY(settings.write(u"新节", u"k", u"v"_s));
    const QByteArray after = readRaw(settings.path());
    // A blank line apart from the last line, which gets the line ending it lacked.
    QVERIFY(after.endsWith("\xFF\x81 garbage\n\n" + GbkEncode(u"[新节]\nk=v\n"_s)));
    QCOMPARE(settings.read(u"新节", u"K"), u"v"_s);
    QCOMPARE(settings.read(SchoolSection, u"extra"), u"1"_s);
    QCOMPARE(settings.read(SchoolSection, SchoolNameKey), u"  蓝天驾校 "_s);
}

void TestSettingsFile::valuesReadBackExactly_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << u"蓝天驾校"_s;
    QTest::newRow("outer blanks") << u"  a b "_s;
    // These values hold characters that reading would strip or split: outer blanks, quotes, '='
    // and ';'. Each must read back exactly.
    QTest::newRow("own quotes") << u"\"quoted\""_s;
    QTest::newRow("single quotes") << u"'q'"_s;
    QTest::newRow("one quote") << u"\""_s;
    QTest::newRow("equals and semicolon") << u"a=b;c"_s;
    QTest::newRow("empty") << QString();
}

void TestSettingsFile::valuesReadBackExactly()
{
    QFETCH(QString, value);
    TestRunDirectory dir;
    const SettingsFile settings;
    QVERIFY(settings.write(SchoolSection, SchoolNameKey, value));
    QCOMPARE(settings.read(SchoolSection, SchoolNameKey), value);
    // Replacing an existing key must keep the value exact, just as adding it did.
    QVERIFY(settings.write(SchoolSection, SchoolNameKey, value)); // replacing, too
    QCOMPARE(settings.read(SchoolSection, SchoolNameKey), value);
}

void TestSettingsFile::refusesWhatCannotBeWritten()
{
    TestRunDirectory dir;
    QVERIFY(dir.writeFile(FileName, "[a]\r\nx=1\r\n"));
    const SettingsFile settings;
    // A value with a line break, a key with '=', a section with ']' and an empty key are each
    // refused, and the file stays as it was.
    QVERIFY(!settings.write(u"a", u"x", u"two\nlines"_s));
    QVERIFY(!settings.write(u"a", u"k=v", u"1"_s));
    QVERIFY(!settings.write(u"a]", u"k", u"1"_s));
    QVERIFY(!settings.write(u"a", u"", u"1"_s));
    QCOMPARE(readRaw(settings.path()), QByteArray("[a]\r\nx=1\r\n"));
}

void TestSettingsFile::longValueCutOnRead()
{
    TestRunDirectory dir;
    const SettingsFile settings;
    const qsizetype max = SettingsFile::MaxValueBytes;
    // The limit is pinned at 10,239 bytes.
    QCOMPARE(max, 10239);

    QVERIFY(settings.write(u"s", u"fits", QString(max, u'a')));
    QCOMPARE(settings.read(u"s", u"fits"), QString(max, u'a'));
    // The write succeeds in full, and only reading cuts the value: max + 50 = 10,289 'b's read
    // back as 10,239.
    QVERIFY(settings.write(u"s", u"long", QString(max + 50, u'b')));
    QCOMPARE(settings.read(u"s", u"long"), QString(max, u'b'));
    // 10,238 bytes and then a character of two bytes: cut before it, not through it.
    QVERIFY(settings.write(u"s", u"split", QString(max - 1, u'c') + u"张三"_s));
    QCOMPARE(settings.read(u"s", u"split"), QString(max - 1, u'c'));
}

void TestSettingsFile::writesGbkBytes()
{
    TestRunDirectory dir;
    const SettingsFile settings;
    QVERIFY(settings.write(SchoolSection, SchoolNameKey, u"张三"_s));
    // The value is stored in GBK, not UTF-8, with a CRLF ending; the second half reads those same
    // bytes back as the text.
    QVERIFY(readRaw(settings.path()).contains("=\xD5\xC5\xC8\xFD\r\n"));

    QVERIFY(dir.writeFile(FileName, "[s]\r\nk=\xD5\xC5\xC8\xFD\r\n"));
    QCOMPARE(settings.read(u"s", u"k"), u"张三"_s);
}

void TestSettingsFile::readOnlyFileIsKept()
{
    TestRunDirectory dir;
    const QByteArray before = "[a]\r\nx=1\r\n";
    QVERIFY(dir.writeFile(FileName, before));
    const SettingsFile settings;
    // The file becomes read-only for everyone. Both changing a key and adding a section must fail,
    // and the file must keep its bytes.
    QVERIFY(QFile::setPermissions(settings.path(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    QVERIFY(!settings.write(u"a", u"x", u"2"_s));
    QVERIFY(!settings.write(u"b", u"y", u"2"_s));
    QCOMPARE(readRaw(settings.path()), before);
    QCOMPARE(settings.read(u"a", u"x"), u"1"_s);
}

void TestSettingsFile::readOnlyDirectoryFails()
{
    TestRunDirectory dir;
    const QByteArray before = "[a]\r\nx=1\r\n";
    QVERIFY(dir.writeFile(FileName, before));
    const SettingsFile settings;
    const auto dirPermissions = QFile::permissions(dir.path());
    // The file itself stays writable, so the failure can come only from the folder. Permissions
    // are put back before any check, so a failed check still leaves a folder that can be cleaned
    // up.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    const bool written = settings.write(u"a", u"x", u"2"_s);
    QFile::setPermissions(dir.path(), dirPermissions);
    if (written && geteuid() == 0)
        QSKIP("running as root: directory permissions do not stop writes");
    QVERIFY(!written);
    QCOMPARE(readRaw(settings.path()), before);
}

void TestSettingsFile::unwritablePathFails()
{
    TestRunDirectory dir;
    QVERIFY(dir.writeFile(u"plain"_s, "not a directory"));
    // "plain" is a file, so no settings file can be made under it, and the plain file keeps its
    // contents.
    QVERIFY(!SettingsFile(dir.filePath(u"plain/"_s + FileName)).write(u"a", u"x", u"1"_s));
    QCOMPARE(readRaw(dir.filePath(u"plain"_s)), QByteArray("not a directory"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "test_settings_file.moc"
