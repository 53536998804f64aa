/*
 * Stores and reads the print-setup choices per user: in the registry under the current user on
 * Windows, elsewhere in an ini file. The ID value marks whether a load returns anything. Flags are
 * written as the Yes and No texts and read back as true only when they equal Yes. Each call opens
 * its own store, so a save and a later load share nothing but what was written.
 */
#include "reports/PrintSettings.h"

#include "data/UserSettings.h"

#include <QSettings>

#include <memory>

namespace vanteo {

namespace {

// Booleans go out as these two texts, not as true/false; on reading, any other text, including a
// missing one, is false.
const QString Yes = QStringLiteral("真");
const QString No = QStringLiteral("假");

// A pointer lets both branches return the same type; QSettings, a QObject, cannot be copied.
std::unique_ptr<QSettings> OpenStore()
{
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\software\\打印设置"), QSettings::NativeFormat);
#else
    // The same file as QSettings(IniFormat, UserScope, "software", "打印设置").
    return OpenUserSettings(QStringLiteral("software/打印设置.ini"));
#endif
}

QString Flag(bool on)
{
    return on ? Yes : No;
}

} // namespace

void SavePrintSettings(const PrintSettings &settings, bool keep)
{
    const auto store = OpenStore();
    // The mark is written even when keep is false, and that alone makes the next LoadPrintSettings
    // return std::nullopt.
    store->setValue(QStringLiteral("ID"), keep ? 1 : 0);
    if (keep) {
        store->setValue(QStringLiteral("标题"), settings.title);
        store->setValue(QStringLiteral("备注"), settings.remark);
        store->setValue(QStringLiteral("页号位置"), settings.pageNumberPosition);
        store->setValue(QStringLiteral("纸张"), settings.paper);
        store->setValue(QStringLiteral("字体大小"), settings.fontSize);
        store->setValue(QStringLiteral("每页行数"), settings.rowsPerPage);
        store->setValue(QStringLiteral("增加序号"), Flag(settings.sequenceColumn));
        store->setValue(QStringLiteral("纸张方向"), settings.orientation);
        store->setValue(QStringLiteral("默认色"), Flag(settings.noColours));
        store->setValue(QStringLiteral("自配色"), Flag(settings.palette));
        store->setValue(QStringLiteral("自定义行"), Flag(settings.byRows));
        store->setValue(QStringLiteral("自定义列"), Flag(settings.byColumns));
        store->setValue(QStringLiteral("行标"), settings.rowHeaderColour);
        store->setValue(QStringLiteral("奇行"), settings.oddRowColour);
        store->setValue(QStringLiteral("偶行"), settings.evenRowColour);
        store->setValue(QStringLiteral("列标"), settings.columnHeaderColour);
        store->setValue(QStringLiteral("奇列"), settings.oddColumnColour);
        store->setValue(QStringLiteral("偶列"), settings.evenColumnColour);
        store->setValue(QStringLiteral("标题字色"), settings.titleColour);
    }
    // Writes out now rather than when the store is destroyed; the sync status is not checked.
    store->sync();
}

std::optional<PrintSettings> LoadPrintSettings()
{
    const auto store = OpenStore();
    // A missing number reads as 0, so a missing 页号位置 gives index 0, not the -1 default of
    // PrintSettings.
    const auto number = [&store](const char *name) { return store->value(QString::fromUtf8(name), 0).toInt(); };
    const auto text = [&store](const char *name) { return store->value(QString::fromUtf8(name)).toString(); };
    const auto flag = [&text](const char *name) { return text(name) == Yes; };
    // Any value but 1, a store never written included, gives no settings.
    if (number("ID") != 1)
        return std::nullopt;

    PrintSettings settings;
    settings.title = text("标题");
    settings.remark = text("备注");
    settings.pageNumberPosition = number("页号位置");
    settings.paper = number("纸张");
    settings.fontSize = text("字体大小");
    settings.rowsPerPage = text("每页行数");
    settings.sequenceColumn = flag("增加序号");
    settings.orientation = number("纸张方向");
    settings.noColours = flag("默认色");
    settings.palette = flag("自配色");
    settings.byRows = flag("自定义行");
    settings.byColumns = flag("自定义列");
    settings.rowHeaderColour = number("行标");
    settings.oddRowColour = number("奇行");
    settings.evenRowColour = number("偶行");
    settings.columnHeaderColour = number("列标");
    settings.oddColumnColour = number("奇列");
    settings.evenColumnColour = number("偶列");
    settings.titleColour = number("标题字色");
    return settings;
}

} // namespace vanteo
