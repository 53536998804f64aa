/*
 * Reads the maker's update page and acts on it. ReadUpdatePage decodes the body as GBK and cuts
 * out the text between two marker pairs. UpdateChecker::check fetches the page and compares its
 * version with ProductVersionText. It then asks the clerk through message boxes, running the
 * replaceable open-website or end-program callbacks on Yes. m_waiting marks a fetch in progress; a
 * check made meanwhile fetches nothing and can only raise the waiting mode to FromMenu.
 */
#include "exchange/UpdateCheck.h"

#include "BuildSettings.h"
#include "data/Gbk.h"
#include "data/UserSettings.h"
#include "exchange/NetworkModule.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace vanteo {

namespace {

constexpr QStringView VersionOpening = u"===文件头驾校首===";
constexpr QStringView VersionClosing = u"===文件末驾校尾===";
constexpr QStringView AnnouncementOpening = u"===公告头驾校首===";
constexpr QStringView AnnouncementClosing = u"===公告末驾校尾===";
constexpr QStringView EndOrder = u"结束";

} // namespace

namespace {

QString VersionText(QStringView version)
{
    return QStringLiteral("%1 %2版").arg(ProductName, version);
}

} // namespace

QString ProductVersion()
{
    return u'V' + QString::fromUtf8(build::Version);
}

QString ProductVersionText()
{
    return VersionText(ProductVersion());
}

bool AutomaticUpdateCheckEnabled()
{
    // A value matching one of these after trimming, in any case, turns the start-up check off.
    // Missing settings leave it on.
    static const QStringList off{QStringLiteral("false"), QStringLiteral("0"), QStringLiteral("no"), QStringLiteral("否")};
    for (const QVariant &value : ReadUserAndSystemSettings(UpdateSettingsFile, AutomaticCheckKey)) {
        if (off.contains(value.toString().trimmed(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

QString UpdatePageAddress()
{
    const QString fromEnvironment = qEnvironmentVariable("VANTEO_UPDATE_URL");
    // An empty VANTEO_UPDATE_URL counts as unset.
    return fromEnvironment.isEmpty() ? QString::fromUtf8(build::UpdatePageUrl) : fromEnvironment;
}

QString MarkedSection(QStringView text, QStringView opening, QStringView closing)
{
    const qsizetype open = text.indexOf(opening);
    if (open < 0)
        return {};
    const qsizetype start = open + opening.size();
    // The closing marker is searched only after the opening one, so a closing marker earlier in
    // the text is passed over.
    const qsizetype close = text.indexOf(closing, start);
    if (close < 0)
        return {};
    return text.mid(start, close - start).toString();
}

UpdatePage ReadUpdatePage(QByteArrayView body)
{
    // A missing marker gives an empty section. An empty version then counts as a page that could
    // not be read.
    const QString text = GbkDecode(body);
    return {MarkedSection(text, VersionOpening, VersionClosing),
            MarkedSection(text, AnnouncementOpening, AnnouncementClosing)};
}

UpdateChecker::UpdateChecker(QWidget *parent)
    : m_parent(parent)
    , m_openWebsite([] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(build::WebsiteAddress))); })
    , m_endProgram([] { QApplication::quit(); })
    , m_networkDown(SystemReportsNoNetworkByModule)
{
}

void UpdateChecker::setOpenWebsite(std::function<void()> open)
{
    m_openWebsite = std::move(open);
}

void UpdateChecker::setEndProgram(std::function<void()> end)
{
    m_endProgram = std::move(end);
}

void UpdateChecker::setNetworkDown(std::function<bool(const QString &)> down)
{
    m_networkDown = std::move(down);
}

void UpdateChecker::check(Mode mode)
{
    // A second call while one waits fetches nothing. A menu call only raises the waiting check's
    // mode, so that every outcome is reported.
    if (m_waiting) {
        if (mode == Mode::FromMenu)
            m_waiting = Mode::FromMenu;
        return;
    }
    if (mode == Mode::Automatic && !AutomaticUpdateCheckEnabled())
        return;
    const QString address = UpdatePageAddress();
    // With no network, the check ends silently in either mode.
    if (m_networkDown(address))
        return;

    m_waiting = mode;
    QString failure;
    const QByteArray body = FetchUrlByModule(address, &failure).body;
    // The mode is read after the fetch, since a menu check made during the wait may have raised
    // it.
    const bool automatic = m_waiting == Mode::Automatic;
    // Cleared before any message box, so a check started from a box runs on its own.
    m_waiting.reset();
    const UpdatePage page = ReadUpdatePage(body);
    const QString builtIn = ProductVersionText();

    if (page.version.isEmpty()) {
        if (!automatic)
            MessageBox::show(m_parent, failure.isEmpty() ? QStringLiteral("检测失败,请重新检测") : failure);
        return;
    }
    if (page.version == EndOrder) {
        // Anyone on the network path can send this page: the clerk decides, and No keeps working.
        const QString question = QStringLiteral("更新网页说本版本已停止使用,要求关闭程序.\r\n现在关闭程序吗?选\u201c否\u201d程序照常运行.\r\n")
                               + page.announcement;
        if (MessageBox::show(m_parent, question, QStringLiteral("升级提示"), MessageBox::Icon::None,
                             MessageBox::Buttons::YesNo, MessageBox::Answer::No)
            == MessageBox::Answer::Yes)
            m_endProgram();
        return;
    }
    // Whole texts are compared, so the page must give the version with its V. A page version of
    // 0.1.0 becomes "Vanteo 0.1.0版", which differs from "Vanteo V0.1.0版".
    if (VersionText(page.version) == builtIn) {
        if (!automatic)
            MessageBox::show(m_parent, QStringLiteral("您正在使用的是") + builtIn + QStringLiteral(",已经是最新版本了.\r\n")
                                           + page.announcement);
        return;
    }
    // Older or newer: either way this copy is not the one the maker hands out now.
    const QString question = QStringLiteral("您使用的") + builtIn + QStringLiteral(",最新版为") + page.version
                           + QStringLiteral("版,软件需要下载更新.\r\n非最新版本会影响正常使用.是否需要到官方网站下载最新版本使用?\r\n")
                           + page.announcement;
    if (MessageBox::show(m_parent, question, QStringLiteral("升级提示"), MessageBox::Icon::None,
                         MessageBox::Buttons::YesNo)
        == MessageBox::Answer::Yes)
        m_openWebsite();
}

} // namespace vanteo
