#pragma once

// The settings file "Dorvik.ini" of the run directory: an initialization file in GBK, read and
// written one value at a time with the semantics of profile strings.

#include <QList>
#include <QString>
#include <QStringView>

namespace vanteo {

class SettingsFile
{
public:
    // The file "Dorvik.ini" in the run directory.
    SettingsFile();
    explicit SettingsFile(QString path);

    QString path() const { return m_path; }

    // The value of key in section; an absent file, section or key gives the empty text.
    // Section and key names match regardless of ASCII letter case; blanks around the key and
    // the value are ignored. A value longer than MaxValueBytes GBK bytes is cut to that length.
    QString read(QStringView section, QStringView key) const;
    // Sets key in section to value, keeping every other line of the file; creates the file, the
    // section or the key when missing. The file is replaced atomically. False when it cannot be
    // written.
    bool write(QStringView section, QStringView key, const QString &value) const;

    static constexpr qsizetype MaxValueBytes = 10239;

private:
    QString m_path;
};

// Section and key of the settings this program keeps.
inline constexpr QStringView SchoolSection = u"软件设置";
inline constexpr QStringView SchoolNameKey = u"驾校名称";
inline constexpr QStringView HiddenColumnsSection = u"隐藏列";
inline constexpr QStringView HiddenColumnsKey = u"列号";

// The column numbers of a hidden-column value ("3,7,"): split at each ","; the empty text after
// the final "," is not an element, an empty text between two commas is (and counts as column 0);
// each element is read with TextToInt.
QList<int> ParseHiddenColumns(const QString &value);
// The value after hiding column: the old value, the number, ",". The old value is not inspected.
QString AppendHiddenColumn(const QString &value, int column);

} // namespace vanteo
