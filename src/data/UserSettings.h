#pragma once

#include <QSettings>
#include <QString>
#include <QVariantList>

#include <memory>

namespace vanteo {

// A per-user settings file (INI) at relativePath under the user's configuration directory.
// The directory is looked up on every call: QSettings caches it at first use, and a changed
// XDG_CONFIG_HOME would go unnoticed.
std::unique_ptr<QSettings> OpenUserSettings(const QString &relativePath);

// The values of key in the user's settings file at relativePath and in the system-wide files of
// that name (under XDG_CONFIG_DIRS, /etc/xdg by default), the user's first; a file that is
// missing or lacks the key adds nothing. Nothing here is written.
QVariantList ReadUserAndSystemSettings(const QString &relativePath, const QString &key);

} // namespace vanteo
