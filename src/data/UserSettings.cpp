/*
 * Opens one INI settings file in the user's configuration directory, and reads one key from that
 * file name across the user's and the system's configuration directories, in Qt's standard order.
 */
#include "data/UserSettings.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace vanteo {

std::unique_ptr<QSettings> OpenUserSettings(const QString &relativePath)
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // The QSettings is given a full path, so it reads and writes that one file.
    return std::make_unique<QSettings>(directory + u'/' + relativePath, QSettings::IniFormat);
}

QVariantList ReadUserAndSystemSettings(const QString &relativePath, const QString &key)
{
    QVariantList values;
    // The user's directory comes first in the list, then the system-wide ones.
    for (const QString &directory : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        const QString path = directory + u'/' + relativePath;
        // A path that is not an existing file is skipped without building a QSettings for it.
        if (!QFileInfo(path).isFile())
            continue;
        const QSettings settings(path, QSettings::IniFormat);
        if (settings.contains(key))
            values.append(settings.value(key));
    }
    return values;
}

} // namespace vanteo
