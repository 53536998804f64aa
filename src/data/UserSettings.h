#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace vanteo {

// A per-user settings file (INI) at relativePath under the user's configuration directory.
// The directory is looked up on every call: QSettings caches it at first use, and a changed
// XDG_CONFIG_HOME would go unnoticed.
std::unique_ptr<QSettings> OpenUserSettings(const QString &relativePath);

} // namespace vanteo
