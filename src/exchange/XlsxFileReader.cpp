#include "exchange/XlsxFileReader.h"

#include "exchange/CellText.h"
#include "exchange/SheetRows.h"
#include "exchange/XmlScanner.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <zip.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace vanteo {

namespace {

// The most bytes a part may unpack to: the sheet is read as a stream (about 500,000 rows of 29
// cells fit), the other parts are kept whole while read. What the shared strings and the rows
// hold is limited further by the file's size (UnpackedBytesLimit): one long text referred to by
// every cell unpacks to far more than any part.
constexpr qint64 MaxSheetBytes = qint64(512) << 20;
constexpr qint64 MaxPartBytes = qint64(256) << 20;
constexpr int MaxRows = 1048576;
// Room reserved for the cells from the sheet's size, at most (a sheet larger grows as it is read).
constexpr qsizetype MaxReservedBytes = qsizetype(128) << 20;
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

// One XML part of the archive, unpacked chunk by chunk as the scanner asks for more.
class Part
{
public:
    Part(zip_t *archive, const QString &name, qint64 maxBytes)
        : m_maxBytes(maxBytes), m_xml([this](char *buffer, qint64 size) { return unpack(buffer, size); })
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
        if (stat.valid & ZIP_STAT_SIZE)
            m_size = qsizetype(stat.size);
        m_entry.reset(zip_fopen(archive, utf8.constData(), 0));
        if (!m_entry)
            m_failure = Damaged;
    }
    Part(const Part &) = delete;
    // The unpacked size the archive gives, 0 when it gives none.
    qsizetype size() const { return m_size; }
    Part &operator=(const Part &) = delete;

    // Moves to the next token; false at the end of the part or on a failure.
    bool advance()
    {
        m_token = m_failure.isEmpty() ? m_xml.next() : XmlScanner::Token::Failed;
        return m_token != XmlScanner::Token::End && m_token != XmlScanner::Token::Failed;
    }
    bool failed() const { return m_token == XmlScanner::Token::Failed; }
    QString failure() const
    {
        if (!m_failure.isEmpty())
            return m_failure;
        return m_xml.failure() == XmlScanner::Failure::TokenTooLarge ? TooLarge : Damaged;
    }

    bool isStart(QByteArrayView name) const { return m_token == XmlScanner::Token::StartElement && m_xml.isNamed(name); }
    bool isEnd(QByteArrayView name) const { return m_token == XmlScanner::Token::EndElement && m_xml.isNamed(name); }
    XmlScanner::Token token() const { return m_token; }
    const XmlScanner &xml() const { return m_xml; }
    QString attribute(QByteArrayView name) const { return QString::fromUtf8(m_xml.attribute(name)); }

private:
    qint64 unpack(char *buffer, qint64 size)
    {
        const zip_int64_t got = zip_fread(m_entry.get(), buffer, zip_uint64_t(size));
        if (got < 0) {
            m_failure = Damaged;
            return -1;
        }
        m_unpacked += got;
        if (m_unpacked > m_maxBytes) {
            m_failure = TooLarge;
            return -1;
        }
        return got;
    }

    std::unique_ptr<zip_file_t, EntryCloser> m_entry;
    qint64 m_maxBytes;
    qint64 m_unpacked = 0;
    qsizetype m_size = 0;
    QString m_failure;
    XmlScanner m_xml;
    XmlScanner::Token m_token = XmlScanner::Token::Failed;
};

bool exists(zip_t *archive, const QString &name)
{
    return zip_name_locate(archive, name.toUtf8().constData(), 0) >= 0;
}

// The text of a string item (<si> of the shared strings, <is> of an inline string): its <t>
// runs, without the phonetic guides (<rPh>) some programs add. Fed every token inside the item.
class StringItem
{
public:
    void start(QString *text)
    {
        m_text = text;
        m_depth = 1;
        m_phonetic = 0;
        m_inText = false;
    }
    bool isOpen() const { return m_depth > 0; }
    void take(const Part &part)
    {
        const XmlScanner &xml = part.xml();
        switch (part.token()) {
        case XmlScanner::Token::StartElement:
            ++m_depth;
            if (xml.isNamed("rPh"))
                ++m_phonetic;
            else if (xml.isNamed("t"))
                m_inText = true;
            break;
        case XmlScanner::Token::EndElement:
            --m_depth;
            if (xml.isNamed("rPh"))
                --m_phonetic;
            else if (xml.isNamed("t"))
                m_inText = false;
            break;
        case XmlScanner::Token::Text:
            if (m_inText && m_phonetic == 0)
                AppendUtf8(*m_text, xml.text());
            break;
        default:
            break;
        }
    }

private:
    QString *m_text = nullptr;
    int m_depth = 0;
    int m_phonetic = 0;
    bool m_inText = false;
};

// The shared strings in one buffer, each found by where it ends.
class SharedStrings
{
public:
    // Refused as too large beyond maxBytes (texts as UTF-16, and where each ends).
    bool read(zip_t *archive, const QString &name, qint64 maxBytes, QString *error)
    {
        Part part(archive, name, MaxPartBytes);
        StringItem item;
        while (part.advance()) {
            if (item.isOpen()) {
                item.take(part);
                if (!item.isOpen())
                    m_ends.push_back(m_text.size());
            } else if (part.isStart("si")) {
                item.start(&m_text);
            }
            if (qint64(m_text.size()) * qint64(sizeof(char16_t)) + qint64(m_ends.size() * sizeof(qsizetype)) > maxBytes) {
                *error = TooLarge;
                return false;
            }
        }
        if (part.failed()) {
            *error = part.failure();
            return false;
        }
        return true;
    }

    qsizetype size() const { return qsizetype(m_ends.size()); }
    QStringView at(qsizetype index) const
    {
        const qsizetype start = index == 0 ? 0 : m_ends[size_t(index) - 1];
        return QStringView(m_text).mid(start, m_ends[size_t(index)] - start);
    }

private:
    QString m_text;
    std::vector<qsizetype> m_ends;
};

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
    Part part(archive, name, MaxPartBytes);
    QHash<int, FormatKind> customFormats;
    bool inCellFormats = false;
    while (part.advance()) {
        if (part.isStart("numFmt")) {
            customFormats.insert(part.xml().attribute("numFmtId").toInt(), kindOfFormatCode(part.attribute("formatCode")));
        } else if (part.isStart("cellXfs")) {
            inCellFormats = true;
        } else if (inCellFormats && part.isStart("xf")) {
            const int id = part.xml().attribute("numFmtId").toInt();
            styles->push_back(customFormats.value(id, kindOfBuiltInFormat(id)));
        } else if (part.isEnd("cellXfs")) {
            inCellFormats = false;
        }
    }
    if (part.failed()) {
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
        Part part(archive, workbookName, MaxPartBytes);
        while (part.advance()) {
            if (part.isStart("workbookPr")) {
                const QByteArrayView value = part.xml().attribute("date1904");
                parts->from1904 = value == "1" || value == "true";
            } else if (part.isStart("sheet") && firstSheetId.isEmpty()) {
                firstSheetId = part.attribute("id");
            }
        }
        if (part.failed()) {
            *error = part.failure();
            return false;
        }
    }
    Part relations(archive, QStringLiteral("xl/_rels/workbook.xml.rels"), MaxPartBytes);
    while (relations.advance()) {
        if (!relations.isStart("Relationship"))
            continue;
        const QString type = relations.attribute("Type");
        const QString target = partPath(relations.attribute("Target"));
        if (type.endsWith(u"/worksheet") && relations.attribute("Id") == firstSheetId)
            parts->firstSheet = target;
        else if (type.endsWith(u"/sharedStrings"))
            parts->sharedStrings = target;
        else if (type.endsWith(u"/styles"))
            parts->styles = target;
    }
    if (relations.failed() || parts->firstSheet.isEmpty() || !exists(archive, parts->firstSheet)) {
        *error = relations.failed() ? relations.failure() : Damaged;
        return false;
    }
    return true;
}

// "BC12" → column 54 (from 0) and row 12; false when the reference is not one.
bool parseReference(QByteArrayView reference, int *column, qint64 *row)
{
    int c = 0;
    qsizetype i = 0;
    for (; i < reference.size() && reference[i] >= 'A' && reference[i] <= 'Z'; ++i) {
        c = c * 26 + (reference[i] - 'A' + 1);
        if (c > MaxColumns)
            return false;
    }
    if (i == 0)
        return false;
    bool ok = false;
    const qint64 r = reference.sliced(i).toLongLong(&ok);
    *column = c - 1;
    *row = r;
    return ok;
}

enum class CellType { Number, Shared, Inline, Formula, Error, Boolean, Date };

CellType cellType(QByteArrayView type)
{
    if (SameBytes(type, "s"))
        return CellType::Shared;
    if (SameBytes(type, "inlineStr"))
        return CellType::Inline;
    if (SameBytes(type, "str"))
        return CellType::Formula;
    if (SameBytes(type, "e"))
        return CellType::Error;
    if (SameBytes(type, "b"))
        return CellType::Boolean;
    if (SameBytes(type, "d"))
        return CellType::Date;
    return CellType::Number; // n, none, or one no program writes: read as a number where it is one
}

class SheetReader
{
public:
    SheetReader(const SharedStrings &strings, const std::vector<FormatKind> &styles, bool from1904)
        : m_strings(strings), m_styles(styles), m_from1904(from1904)
    {
    }

    bool read(zip_t *archive, const QString &name, SheetRows &rows, QString *error)
    {
        Part part(archive, name, MaxSheetBytes);
        // The sheet's XML is longer than its text, and a cell takes at least <c/>; the room
        // asked for beyond what the cells use is never touched.
        const qsizetype xmlBytes = qsizetype(std::min({qint64(part.size()), qint64(MaxReservedBytes), rows.room()}));
        rows.reserve(xmlBytes / 2, xmlBytes / 8);
        qint64 rowNumber = 0;
        int column = -1;
        int cellDepth = 0; // inside a <c> while above 0
        StringItem inlineItem;
        bool inValue = false;
        CellType type = CellType::Number;
        int style = 0;
        while (part.advance()) {
            const XmlScanner &xml = part.xml();
            if (cellDepth > 0) {
                // The cell's children up to its end: its <v> and its inline string.
                if (inlineItem.isOpen()) {
                    inlineItem.take(part);
                    if (!cellCanFit(rows)) {
                        *error = TooLarge;
                        return false;
                    }
                } else if (part.token() == XmlScanner::Token::StartElement) {
                    if (xml.isNamed("is")) {
                        m_inline.resize(0);
                        inlineItem.start(&m_inline);
                    } else {
                        ++cellDepth;
                        inValue = xml.isNamed("v");
                    }
                } else if (part.token() == XmlScanner::Token::EndElement) {
                    inValue = false;
                    if (--cellDepth == 0) {
                        m_lostDigits = false;
                        const QStringView text = cellText(type, style);
                        rows.setCell(column, text, m_lostDigits);
                        if (rows.full()) {
                            *error = TooLarge;
                            return false;
                        }
                    }
                } else if (part.token() == XmlScanner::Token::Text && inValue) {
                    m_value.append(xml.text());
                    if (!cellCanFit(rows)) {
                        *error = TooLarge;
                        return false;
                    }
                }
            } else if (part.isStart("row")) {
                const QByteArrayView r = xml.attribute("r");
                const qint64 next = r.isEmpty() ? rowNumber + 1 : r.toLongLong();
                if (next <= rowNumber || next > MaxRows) {
                    *error = Damaged;
                    return false;
                }
                rowNumber = next;
                column = -1;
                rows.startRow(rowNumber);
            } else if (part.isStart("c")) {
                if (rowNumber == 0) {
                    *error = Damaged;
                    return false;
                }
                qint64 referenceRow = 0;
                int next = column + 1;
                const QByteArrayView reference = xml.attribute("r");
                if (!reference.isEmpty() && (!parseReference(reference, &next, &referenceRow) || referenceRow != rowNumber)) {
                    *error = Damaged;
                    return false;
                }
                if (next >= MaxColumns) {
                    *error = Damaged;
                    return false;
                }
                column = next;
                type = cellType(xml.attribute("t"));
                const QByteArrayView styleText = xml.attribute("s");
                style = styleText.isEmpty() ? 0 : styleText.toInt();
                cellDepth = 1;
                inValue = false;
                m_value.resize(0);
                m_inline.resize(0);
            }
        }
        if (part.failed()) {
            *error = part.failure();
            return false;
        }
        rows.finish();
        return true;
    }

private:
    // False once the cell being read is sure to go beyond what the rows may still hold: a cell
    // of many text runs would otherwise grow without bound before it ends.
    bool cellCanFit(const SheetRows &rows) const
    {
        // UTF-8 takes at most three bytes for one UTF-16 unit.
        const qint64 leastUnits = std::max<qint64>(m_inline.size(), m_value.size() / 3);
        return leastUnits * qint64(sizeof(char16_t)) <= rows.room();
    }

    // The text of the cell just read, from its value (m_value) or inline string (m_inline).
    QStringView cellText(CellType type, int style)
    {
        switch (type) {
        case CellType::Inline:
            return m_inline;
        case CellType::Shared: {
            bool ok = false;
            const int index = QByteArrayView(m_value).toInt(&ok);
            return ok && index >= 0 && index < m_strings.size() ? m_strings.at(index) : QStringView();
        }
        case CellType::Formula:
        case CellType::Error:
            return m_text = QString::fromUtf8(m_value);
        case CellType::Boolean:
            return m_text = m_value == "1" ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        case CellType::Date:
            return m_text = QString::fromUtf8(m_value).left(10);
        case CellType::Number:
            break;
        }
        bool ok = false;
        const double number = QByteArrayView(m_value).toDouble(&ok);
        if (!ok)
            return m_text = QString::fromUtf8(m_value);
        const FormatKind kind = style >= 0 && size_t(style) < m_styles.size() ? m_styles[size_t(style)] : FormatKind::Number;
        if (kind == FormatKind::Date) {
            m_text = DateCellText(number, m_from1904);
            if (!m_text.isEmpty())
                return m_text;
        } else if (kind == FormatKind::Time) {
            return m_text = TimeCellText(number);
        }
        m_lostDigits = NumberCellLostDigits(number);
        return m_text = NumberCellText(number);
    }

    const SharedStrings &m_strings;
    const std::vector<FormatKind> &m_styles;
    bool m_from1904;
    // Kept from cell to cell, so that reading a cell allocates nothing.
    QByteArray m_value;
    QString m_inline;
    QString m_text;
    bool m_lostDigits = false; // of the number cell just read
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
    const qint64 unpackedLimit = UnpackedBytesLimit(QFileInfo(path).size());
    SharedStrings strings;
    if (!parts.sharedStrings.isEmpty() && exists(archive.get(), parts.sharedStrings)
        && !strings.read(archive.get(), parts.sharedStrings, unpackedLimit, &failure))
        return fail(failure);
    std::vector<FormatKind> styles;
    if (!parts.styles.isEmpty() && exists(archive.get(), parts.styles)
        && !readStyles(archive.get(), parts.styles, &styles, &failure))
        return fail(failure);
    rows.limitBytes(unpackedLimit);
    SheetReader sheet(strings, styles, parts.from1904);
    if (!sheet.read(archive.get(), parts.firstSheet, rows, &failure))
        return fail(failure);
    return true;
}

} // namespace vanteo
