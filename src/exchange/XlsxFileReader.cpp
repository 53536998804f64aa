#include "exchange/XlsxFileReader.h"

#include "exchange/CellText.h"
#include "exchange/SheetRows.h"

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>
#include <vector>

namespace vanteo {

namespace {

// The most bytes a part may unpack to: the sheet is read as a stream (about 500,000 rows of 29
// cells fit), the other parts are kept whole while read.
constexpr qint64 MaxSheetBytes = qint64(512) << 20;
constexpr qint64 MaxPartBytes = qint64(256) << 20;
constexpr qint64 ChunkBytes = 256 << 10;
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;

const QString Damaged = QStringLiteral("文件已损坏，无法读取（不是完整的Excel工作簿）。");
const QString TooLarge = QStringLiteral("文件中的工作表太大，无法导入，请分成几个较小的文件。");

struct ArchiveCloser
{
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser
{
    void operator()(zip_file_t *entry) const { zip_fclose(entry); }
};

// One XML part of the archive, unpacked chunk by chunk as the parser asks for more.
class PartReader
{
public:
    PartReader(zip_t *archive, const QString &name, qint64 maxBytes) : m_maxBytes(maxBytes)
    {
        const QByteArray utf8 = name.toUtf8();
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat(archive, utf8.constData(), 0, &stat) != 0) {
            m_failure = Damaged;
            return;
        }
        // A header that already says too much is turned down before anything is unpacked.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(maxBytes)) {
            m_failure = TooLarge;
            return;
        }
        m_entry.reset(zip_fopen(archive, utf8.constData(), 0));
        if (!m_entry)
            m_failure = Damaged;
    }

    bool failed() const { return !m_failure.isEmpty() || xml.hasError(); }
    QString failure() const { return m_failure.isEmpty() ? Damaged : m_failure; }

    // The next token; Invalid at the end of the part or on a failure.
    QXmlStreamReader::TokenType next()
    {
        for (;;) {
            const QXmlStreamReader::TokenType token = xml.readNext();
            if (token == QXmlStreamReader::EndDocument)
                return QXmlStreamReader::Invalid;
            if (token != QXmlStreamReader::Invalid || xml.error() != QXmlStreamReader::PrematureEndOfDocumentError
                || !m_failure.isEmpty() || !m_entry || m_atEnd)
                return token;
            QByteArray chunk(ChunkBytes, Qt::Uninitialized);
            const zip_int64_t got = zip_fread(m_entry.get(), chunk.data(), zip_uint64_t(chunk.size()));
            if (got < 0) {
                m_failure = Damaged;
                return QXmlStreamReader::Invalid;
            }
            m_unpacked += got;
            if (m_unpacked > m_maxBytes) {
                m_failure = TooLarge;
                return QXmlStreamReader::Invalid;
            }
            if (got == 0) {
                m_atEnd = true;
                continue; // the parser now reports the end, or a document cut short
            }
            chunk.truncate(qsizetype(got));
            xml.addData(chunk);
        }
    }

    // Reads to the end; true when the part was whole and well formed.
    bool finishedCleanly()
    {
        return m_failure.isEmpty() && (!xml.hasError() || xml.error() == QXmlStreamReader::NoError);
    }

    QXmlStreamReader xml;

private:
    std::unique_ptr<zip_file_t, EntryCloser> m_entry;
    qint64 m_maxBytes;
    qint64 m_unpacked = 0;
    bool m_atEnd = false;
    QString m_failure;
};

bool exists(zip_t *archive, const QString &name)
{
    return zip_name_locate(archive, name.toUtf8().constData(), 0) >= 0;
}

// The attributes are walked through a const copy: a loop over the reader's own list would
// detach it, a deep copy per element.
QStringView attributeOf(const QXmlStreamAttributes &attributes, QStringView name)
{
    for (const QXmlStreamAttribute &a : attributes)
        if (a.name() == name)
            return a.value();
    return {};
}

QString attribute(const QXmlStreamReader &xml, QStringView name)
{
    const QXmlStreamAttributes attributes = xml.attributes();
    return attributeOf(attributes, name).toString();
}

// A cell's type as a text of its own that needs no allocation for the types a sheet names.
QString cellType(QStringView type)
{
    for (const QString &known : {QStringLiteral("s"), QStringLiteral("n"), QStringLiteral("inlineStr"), QStringLiteral("str"),
                                 QStringLiteral("b"), QStringLiteral("e"), QStringLiteral("d")})
        if (type == known)
            return known;
    return type.toString();
}

// Everything under the current element of the part, for the text of a shared or inline string:
// the <t> runs, without the phonetic guides (<rPh>) some programs add.
QString stringItemText(PartReader &part)
{
    QString text;
    int depth = 1;
    int phonetic = 0;
    bool inText = false;
    while (depth > 0) {
        const QXmlStreamReader::TokenType token = part.next();
        if (token == QXmlStreamReader::Invalid)
            return text;
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (part.xml.name() == u"rPh")
                ++phonetic;
            else if (part.xml.name() == u"t")
                inText = true;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (part.xml.name() == u"rPh")
                --phonetic;
            else if (part.xml.name() == u"t")
                inText = false;
        } else if (token == QXmlStreamReader::Characters && inText && phonetic == 0) {
            text += part.xml.text();
        }
    }
    return text;
}

bool readSharedStrings(zip_t *archive, const QString &name, QStringList *strings, QString *error)
{
    PartReader part(archive, name, MaxPartBytes);
    while (part.next() != QXmlStreamReader::Invalid) {
        if (part.xml.isStartElement() && part.xml.name() == u"si")
            strings->append(stringItemText(part));
    }
    if (!part.finishedCleanly()) {
        *error = part.failure();
        return false;
    }
    return true;
}

// What a number format shows, told by its letters y, m, d, h and s outside quoted text, escapes
// and [colour] or [$-locale] sections.
enum class FormatKind { Number, Date, Time };

FormatKind kindOfFormatCode(const QString &code)
{
    bool day = false, monthOrMinute = false, time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u'"') {
            i = code.indexOf(u'"', i + 1);
            if (i < 0)
                break;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // the next character is shown, not a code
        } else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            if (close < 0)
                break;
            const QString inside = code.mid(i + 1, close - i - 1).toLower();
            if (inside.startsWith(u'h') || inside.startsWith(u'm') || inside.startsWith(u's'))
                time = true; // elapsed time: [h]:mm
            i = close;
        } else if (c == u';') {
            break; // the first section decides
        } else if (c == u'y' || c == u'd') {
            day = true;
        } else if (c == u'm') {
            monthOrMinute = true;
        } else if (c == u'h' || c == u's') {
            time = true;
        }
    }
    if (day || (monthOrMinute && !time))
        return FormatKind::Date;
    return time ? FormatKind::Time : FormatKind::Number;
}

FormatKind kindOfBuiltInFormat(int id)
{
    if ((id >= 14 && id <= 17) || id == 22 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58))
        return FormatKind::Date;
    if ((id >= 18 && id <= 21) || id == 32 || id == 33 || (id >= 45 && id <= 47))
        return FormatKind::Time;
    return FormatKind::Number;
}

// The kind of each cell style (the s attribute of a cell), from the styles part.
bool readStyles(zip_t *archive, const QString &name, std::vector<FormatKind> *styles, QString *error)
{
    PartReader part(archive, name, MaxPartBytes);
    QHash<int, FormatKind> customFormats;
    bool inCellFormats = false;
    while (part.next() != QXmlStreamReader::Invalid) {
        const QXmlStreamReader &xml = part.xml;
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                customFormats.insert(attribute(xml, u"numFmtId").toInt(), kindOfFormatCode(attribute(xml, u"formatCode")));
            } else if (xml.name() == u"cellXfs") {
                inCellFormats = true;
            } else if (inCellFormats && xml.name() == u"xf") {
                const int id = attribute(xml, u"numFmtId").toInt();
                styles->push_back(customFormats.value(id, kindOfBuiltInFormat(id)));
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellFormats = false;
        }
    }
    if (!part.finishedCleanly()) {
        *error = part.failure();
        return false;
    }
    return true;
}

struct WorkbookParts
{
    QString firstSheet;
    QString sharedStrings;
    QString styles;
    bool from1904 = false;
};

QString partPath(const QString &target)
{
    return target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
}

bool readWorkbook(zip_t *archive, WorkbookParts *parts, QString *error)
{
    const QString workbookName = QStringLiteral("xl/workbook.xml");
    if (!exists(archive, workbookName)) {
        *error = QStringLiteral("这个文件不是Excel工作簿（.xlsx），无法导入。");
        return false;
    }
    QString firstSheetId;
    {
        PartReader part(archive, workbookName, MaxPartBytes);
        while (part.next() != QXmlStreamReader::Invalid) {
            const QXmlStreamReader &xml = part.xml;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"workbookPr") {
                const QString value = attribute(xml, u"date1904");
                parts->from1904 = value == u"1" || value == u"true";
            } else if (xml.name() == u"sheet" && firstSheetId.isEmpty()) {
                firstSheetId = attribute(xml, u"id");
            }
        }
        if (!part.finishedCleanly()) {
            *error = part.failure();
            return false;
        }
    }
    PartReader relations(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), MaxPartBytes);
    while (relations.next() != QXmlStreamReader::Invalid) {
        const QXmlStreamReader &xml = relations.xml;
        if (!xml.isStartElement() || xml.name() != u"Relationship")
            continue;
        const QString type = attribute(xml, u"Type");
        const QString target = partPath(attribute(xml, u"Target"));
        if (type.endsWith(u"/worksheet") && attribute(xml, u"Id") == firstSheetId)
            parts->firstSheet = target;
        else if (type.endsWith(u"/sharedStrings"))
            parts->sharedStrings = target;
        else if (type.endsWith(u"/styles"))
            parts->styles = target;
    }
    if (!relations.finishedCleanly() || parts->firstSheet.isEmpty() || !exists(archive, parts->firstSheet)) {
        *error = relations.finishedCleanly() ? Damaged : relations.failure();
        return false;
    }
    return true;
}

// "BC12" → column 54 (from 0) and row 12; false when the reference is not one.
bool parseReference(QStringView reference, int *column, qint64 *row)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i].isUpper() && reference[i].unicode() < 128; ++i) {
        c = c * 26 + (reference[i].unicode() - 'A' + 1);
        if (c > MaxColumns)
            return false;
    }
    if (i == 0)
        return false;
    bool ok = false;
    const qint64 r = reference.mid(i).toLongLong(&ok);
    *column = c - 1;
    *row = r;
    return ok;
}

class SheetReader
{
public:
    SheetReader(const QStringList &strings, const std::vector<FormatKind> &styles, bool from1904)
        : m_strings(strings), m_styles(styles), m_from1904(from1904)
    {
    }

    bool read(zip_t *archive, const QString &name, SheetRows &rows, QString *error)
    {
        PartReader part(archive, name, MaxSheetBytes);
        qint64 rowNumber = 0;
        int column = -1;
        while (part.next() != QXmlStreamReader::Invalid) {
            const QXmlStreamReader &xml = part.xml;
            if (!xml.isStartElement())
                continue;
            if (xml.name() == u"row") {
                const QXmlStreamAttributes attributes = xml.attributes();
                const QStringView r = attributeOf(attributes, u"r");
                const qint64 next = r.isEmpty() ? rowNumber + 1 : r.toLongLong();
                if (next <= rowNumber || next > MaxRows) {
                    *error = Damaged;
                    return false;
                }
                rowNumber = next;
                column = -1;
                rows.startRow(rowNumber);
            } else if (xml.name() == u"c") {
                if (rowNumber == 0) {
                    *error = Damaged;
                    return false;
                }
                qint64 referenceRow = 0;
                int next = column + 1;
                QString type;
                int style = 0;
                {
                    // Let go of the attributes before reading on, or the reader copies its own.
                    const QXmlStreamAttributes attributes = xml.attributes();
                    const QStringView reference = attributeOf(attributes, u"r");
                    if (!reference.isEmpty() && (!parseReference(reference, &next, &referenceRow) || referenceRow != rowNumber)) {
                        *error = Damaged;
                        return false;
                    }
                    type = cellType(attributeOf(attributes, u"t"));
                    const QStringView styleText = attributeOf(attributes, u"s");
                    style = styleText.isEmpty() ? 0 : styleText.toInt();
                }
                if (next >= MaxColumns) {
                    *error = Damaged;
                    return false;
                }
                column = next;
                const QString text = cellText(part, type, style);
                rows.setCell(column, text);
            }
        }
        rows.finish();
        if (!part.finishedCleanly()) {
            *error = part.failure();
            return false;
        }
        return true;
    }

private:
    // Reads the cell's children up to its end and gives its text.
    QString cellText(PartReader &part, const QString &type, int style)
    {
        QString value;
        QString inlineText;
        int depth = 1;
        bool inValue = false;
        while (depth > 0) {
            const QXmlStreamReader::TokenType token = part.next();
            if (token == QXmlStreamReader::Invalid)
                return {};
            if (token == QXmlStreamReader::StartElement) {
                if (part.xml.name() == u"is") {
                    inlineText = stringItemText(part);
                } else {
                    ++depth;
                    inValue = part.xml.name() == u"v";
                }
            } else if (token == QXmlStreamReader::EndElement) {
                --depth;
                inValue = false;
            } else if (token == QXmlStreamReader::Characters && inValue) {
                value += part.xml.text(); // a chunk boundary may split the text
            }
        }
        if (type == u"inlineStr")
            return inlineText;
        if (type == u"s") {
            bool ok = false;
            const int index = value.toInt(&ok);
            return ok && index >= 0 && index < m_strings.size() ? m_strings.at(index) : QString();
        }
        if (type == u"str" || type == u"e")
            return value;
        if (type == u"b")
            return value == u"1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        if (type == u"d")
            return value.left(10);
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            return value;
        const FormatKind kind = style >= 0 && size_t(style) < m_styles.size() ? m_styles[size_t(style)] : FormatKind::Number;
        if (kind == FormatKind::Date) {
            const QString date = DateCellText(number, m_from1904);
            if (!date.isEmpty())
                return date;
        } else if (kind == FormatKind::Time) {
            return TimeCellText(number);
        }
        return NumberCellText(number);
    }

    const QStringList &m_strings;
    const std::vector<FormatKind> &m_styles;
    bool m_from1904;
};

} // namespace

bool ReadXlsx(const QString &path, SheetRows &rows, QString *error)
{
    QString failure;
    const auto fail = [&](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    int openError = 0;
    Archive archive(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &openError));
    if (!archive) {
        if (openError == ZIP_ER_NOENT || openError == ZIP_ER_OPEN || openError == ZIP_ER_READ)
            return fail(QStringLiteral("无法打开这个文件，请检查文件是否存在、能否读取。"));
        return fail(Damaged);
    }
    WorkbookParts parts;
    if (!readWorkbook(archive.get(), &parts, &failure))
        return fail(failure);
    QStringList strings;
    if (!parts.sharedStrings.isEmpty() && exists(archive.get(), parts.sharedStrings)
        && !readSharedStrings(archive.get(), parts.sharedStrings, &strings, &failure))
        return fail(failure);
    std::vector<FormatKind> styles;
    if (!parts.styles.isEmpty() && exists(archive.get(), parts.styles)
        && !readStyles(archive.get(), parts.styles, &styles, &failure))
        return fail(failure);
    SheetReader sheet(strings, styles, parts.from1904);
    if (!sheet.read(archive.get(), parts.firstSheet, rows, &failure))
        return fail(failure);
    return true;
}

} // namespace vanteo
