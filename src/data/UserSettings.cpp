#include "data/UserSettings.h"

#include <QStandardPaths>

namespace vanteo {

std::unique_ptr<QSettings> OpenUserSettings(const QString &relativePath)
{
    const QString directory = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::make_unique<QSettings>(directory + u'/' + relativePath, QSettings::IniFormat);
}

} // namespace vanteo
