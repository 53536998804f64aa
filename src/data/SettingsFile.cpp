#include "data/SettingsFile.h"

#include "data/Conversions.h"
#include "data/Gbk.h"
#include "data/PartialFile.h"
#include "data/RunDirectory.h"
#include "data/TrimmedView.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace vanteo {

namespace {

// One line of the file as it is on disk. Lines stay raw bytes so that a write gives back every
// line it does not change exactly as it was, whatever its bytes; only matching decodes them.
struct Line
{
    QByteArray content;    // without the line ending
    QByteArray terminator; // "\r\n", "\n", or empty for a last line without one
};

QList<Line> splitLines(const QByteArray &bytes)
{
    QList<Line> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0) {
            lines.append({bytes.mid(start), QByteArray()});
            break;
        }
        qsizetype end = newline;
        if (end > start && bytes[end - 1] == '\r')
            --end;
        lines.append({bytes.mid(start, end - start), bytes.mid(end, newline + 1 - end)});
        start = newline + 1;
    }
    return lines;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

QStringView trimmed(QStringView text)
{
    return TrimmedView(text, isBlank);
}

// Names match the way the system's profile functions match them for ASCII: letter case aside.
bool sameName(QStringView a, QStringView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        if (x >= u'A' && x <= u'Z')
            x += 0x20;
        if (y >= u'A' && y <= u'Z')
            y += 0x20;
        if (x != y)
            return false;
    }
    return true;
}

bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// What one line means to a reader.
struct ParsedLine
{
    enum Kind { Blank, Other, Section, Entry } kind = Blank;
    QString name;  // section name or key
    QString value; // of an entry, blanks trimmed, quotes kept
};

// The program writes GBK, but a line added by hand in an editor that saves UTF-8 (the school's
// server list, say) is read as it was typed rather than as mojibake.
QString decodeLine(const QByteArray &content)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(content);
    return utf8.hasError() ? GbkDecode(content) : text;
}

ParsedLine parseLine(const QByteArray &content)
{
    ParsedLine parsed;
    const QString text = decodeLine(content);
    const QStringView line = trimmed(text);
    if (line.isEmpty())
        return parsed;
    parsed.kind = ParsedLine::Other;
    if (line.startsWith(u';'))
        return parsed;
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        if (close > 0) {
            parsed.kind = ParsedLine::Section;
            parsed.name = trimmed(line.sliced(1, close - 1)).toString();
        }
        return parsed;
    }
    const qsizetype equals = line.indexOf(u'=');
    if (equals > 0) {
        const QStringView key = trimmed(line.first(equals));
        if (!key.isEmpty()) {
            parsed.kind = ParsedLine::Entry;
            parsed.name = key.toString();
            parsed.value = trimmed(line.sliced(equals + 1)).toString();
        }
    }
    return parsed;
}

// Where a key is, or where it would go.
struct Location
{
    qsizetype sectionLine = -1;     // header of the first section of that name
    qsizetype keyLine = -1;         // first line of the key in any section of that name
    qsizetype lastContentLine = -1; // last non-blank line of the first such section
    QString keyName;                // the key as the file spells it
    QString value;
};

Location locate(const QList<Line> &lines, QStringView section, QStringView key)
{
    Location at;
    bool inSection = false;
    bool inFirstSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = parseLine(lines[i].content);
        if (parsed.kind == ParsedLine::Section) {
            inSection = sameName(parsed.name, section);
            inFirstSection = inSection && at.sectionLine < 0;
            if (inFirstSection) {
                at.sectionLine = i;
                at.lastContentLine = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (inFirstSection && parsed.kind != ParsedLine::Blank)
            at.lastContentLine = i;
        if (parsed.kind == ParsedLine::Entry && at.keyLine < 0 && sameName(parsed.name, key)) {
            at.keyLine = i;
            at.keyName = parsed.name;
            at.value = parsed.value;
        }
    }
    return at;
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && isQuote(value.front()) && value.back() == value.front())
        return value.sliced(1, value.size() - 2);
    return value;
}

// The value as written after "=": quoted when a reader would otherwise lose its outer blanks
// or its own outer quotes, so that it reads back as exactly the same text.
QString storedValue(const QString &value)
{
    if (value.isEmpty())
        return value;
    if (isBlank(value.front()) || isBlank(value.back()) || unquoted(value) != value)
        return u'"' + value + u'"';
    return value;
}

bool hasLineBreak(QStringView text)
{
    return text.contains(u'\n') || text.contains(u'\r');
}

// The line ending new lines get: the file's own, CRLF for a new file.
QByteArray lineEnding(const QList<Line> &lines)
{
    for (const Line &line : lines) {
        if (!line.terminator.isEmpty())
            return line.terminator;
    }
    return QByteArrayLiteral("\r\n");
}

bool isBlankLine(const Line &line)
{
    return parseLine(line.content).kind == ParsedLine::Blank;
}

} // namespace

SettingsFile::SettingsFile() : m_path(RunDirectoryFile(QStringLiteral("Dorvik.ini"))) {}

SettingsFile::SettingsFile(QString path) : m_path(std::move(path)) {}

QString SettingsFile::read(QStringView section, QStringView key) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QList<Line> lines = splitLines(file.readAll());
    const Location at = locate(lines, trimmed(section), trimmed(key));
    if (at.keyLine < 0)
        return QString();
    return GbkCut(unquoted(at.value), MaxValueBytes);
}

bool SettingsFile::write(QStringView section, QStringView key, const QString &value) const
{
    const QStringView sectionName = trimmed(section);
    const QStringView keyName = trimmed(key);
    // Names and values that would not read back as themselves are refused.
    if (sectionName.isEmpty() || keyName.isEmpty() || hasLineBreak(section) || hasLineBreak(key)
        || hasLineBreak(value) || sectionName.contains(u']') || keyName.contains(u'=')
        || keyName.startsWith(u';') || keyName.startsWith(u'['))
        return false;

    QList<Line> lines;
    const QFileInfo info(m_path);
    if (info.exists()) {
        // A file marked read-only keeps its content, even for a user whom permissions do not
        // stop; replacing it atomically would otherwise ignore the mark.
        // (WriteUser is left out: it asks whether this user may write, which root always may.)
        const auto writable = QFileDevice::WriteOwner | QFileDevice::WriteGroup
                              | QFileDevice::WriteOther;
        if (!(info.permissions() & writable))
            return false;
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly))
            return false; // rewriting would lose what cannot be read
        lines = splitLines(file.readAll());
        if (file.error() != QFileDevice::NoError)
            return false;
    }

    const QByteArray ending = lineEnding(lines);
    const Location at = locate(lines, sectionName, keyName);
    if (at.keyLine >= 0) {
        lines[at.keyLine].content = GbkEncode(QString(at.keyName + u'=' + storedValue(value)));
    } else {
        const QByteArray entry = GbkEncode(keyName.toString() + u'=' + storedValue(value));
        qsizetype insertAt;
        if (at.sectionLine >= 0) {
            insertAt = at.lastContentLine + 1;
        } else {
            if (!lines.isEmpty() && !isBlankLine(lines.last())) {
                lines.last().terminator = ending;
                lines.append({QByteArray(), ending});
            }
            lines.append({GbkEncode(u'[' + sectionName.toString() + u']'), ending});
            insertAt = lines.size();
        }
        // The line the key follows may have been the file's last, without a line ending.
        if (insertAt > 0 && lines[insertAt - 1].terminator.isEmpty())
            lines[insertAt - 1].terminator = ending;
        lines.insert(insertAt, {entry, ending});
    }

    QByteArray bytes;
    for (const Line &line : lines)
        bytes += line.content + line.terminator;

    PartialFile file(m_path);
    return file.create() && file.file().write(bytes) == bytes.size() && file.replace();
}

QList<int> ParseHiddenColumns(const QString &value)
{
    QList<int> columns;
    if (value.isEmpty())
        return columns;
    QStringList elements = value.split(u',');
    if (elements.last().isEmpty())
        elements.removeLast();
    columns.reserve(elements.size());
    for (const QString &element : elements)
        columns.append(TextToInt(element));
    return columns;
}

QString AppendHiddenColumn(const QString &value, int column)
{
    return value + QString::number(column) + u',';
}

} // namespace vanteo
