#pragma once

// Asks the maker's update page whether a newer version exists and what the announcement says.

#include <QByteArrayView>
#include <QPointer>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class QWidget;

namespace vanteo {

inline constexpr QStringView ProductName = u"Vanteo";

// "V" and the project's version, as the package and `vanteo --version` give it: "V0.1.0".
QString ProductVersion();
// "Vanteo V0.1.0版": the text the update page's version is compared with.
QString ProductVersionText();

// The settings file (under the user's configuration directory, and system-wide under
// XDG_CONFIG_DIRS) and its key that turns the start-up check off: false (or 0, no, 否) in any of
// them does. The menu's check still runs when the clerk asks.
inline const QString UpdateSettingsFile = QStringLiteral("Vanteo/设置.ini");
inline const QString AutomaticCheckKey = QStringLiteral("更新检查/启用");
bool AutomaticUpdateCheckEnabled();

// VANTEO_UPDATE_URL when set, otherwise the build setting UpdatePageUrl.
QString UpdatePageAddress();

// The text after the first opening marker up to the first closing marker after it, untrimmed;
// empty when either marker is missing.
QString MarkedSection(QStringView text, QStringView opening, QStringView closing);

struct UpdatePage
{
    // Empty: the page could not be read. "结束": the program is to end. Otherwise the newest
    // version, compared as text.
    QString version;
    QString announcement;
};

// The version and announcement sections of an update page's body, read as GBK.
UpdatePage ReadUpdatePage(QByteArrayView body);

class UpdateChecker
{
public:
    enum class Mode {
        // From the menu: every outcome is reported.
        FromMenu,
        // The start-up check: only a different version or "结束" is acted on.
        Automatic,
    };

    // Message boxes are shown over parent.
    explicit UpdateChecker(QWidget *parent = nullptr);

    // Run on Yes to the newer-version question; by default opens the maker's web site.
    void setOpenWebsite(std::function<void()> open);
    // Run when the page orders the program to end and the clerk agrees; by default quits the
    // application.
    void setEndProgram(std::function<void()> end);
    // Decides from the page address whether the check gives up silently for lack of a network;
    // by default SystemReportsNoNetwork (exchange/PageFetcher.h).
    void setNetworkDown(std::function<bool(const QString &address)> down);

    // Fetches UpdatePageAddress() and acts on what it says; the start-up check only while
    // AutomaticUpdateCheckEnabled(). The page's order to end is a question: it comes over plain
    // HTTP, from whoever is on the way. While a check waits for the page,
    // another one fetches nothing: the waiting check answers for both, reporting every outcome
    // when either came from the menu.
    void check(Mode mode);

private:
    QPointer<QWidget> m_parent;
    std::function<void()> m_openWebsite;
    std::function<void()> m_endProgram;
    std::function<bool(const QString &)> m_networkDown;
    // The mode of the check that waits for the page, if one does.
    std::optional<Mode> m_waiting;
};

} // namespace vanteo
