#include "data/RegisterWatch.h"

#include "data/ChangeNotices.h"
#include "data/DatabaseConnection.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <QTimer>

namespace vanteo {

namespace {

const QString TraineeTable = QStringLiteral("学员管理");
const QString AccountTable = QStringLiteral("manager");

QTimer *settleTimer(QObject *parent, void (RegisterWatch::*signal)())
{
    auto *timer = new QTimer(parent);
    timer->setSingleShot(true);
    timer->setInterval(RegisterWatch::SettleMs);
    QObject::connect(timer, &QTimer::timeout, static_cast<RegisterWatch *>(parent), signal);
    return timer;
}

} // namespace

RegisterWatch::RegisterWatch(QObject *parent)
    : QObject(parent),
      m_pollTimer(new QTimer(this)),
      m_traineeSettle(settleTimer(this, &RegisterWatch::traineesChanged)),
      m_ledgerSettle(settleTimer(this, &RegisterWatch::ledgerChanged))
{
    m_pollTimer->setInterval(PollIntervalMs);
    connect(m_pollTimer, &QTimer::timeout, this, &RegisterWatch::poll);
}

void RegisterWatch::start(DatabaseConnection &connection, const QStringList &entryFiles)
{
    stop();
    if (!connection.isOpen())
        return;
    m_connection = &connection;
    if (connection.isServer()) {
        QSqlDriver *driver = connection.database().driver();
        // Connected before listening: a notification may come with the LISTEN's own answer.
        m_notices = connect(driver, &QSqlDriver::notification, this, &RegisterWatch::noticeReceived);
        connection.listenForChanges();
        return;
    }
    m_dataVersion = connection.changeCounter();
    for (const QString &path : entryFiles)
        m_entryStamps.push_back(stampOf(path));
    m_pollTimer->start();
}

void RegisterWatch::stop()
{
    m_pollTimer->stop();
    m_traineeSettle->stop();
    m_ledgerSettle->stop();
    disconnect(m_notices);
    m_connection = nullptr;
    m_dataVersion = -1;
    m_entryStamps.clear();
}

RegisterWatch::FileStamp RegisterWatch::stampOf(const QString &path)
{
    const QFileInfo file(path);
    // A file replaced whole keeps neither its size nor its time; one changed in place moves its time.
    FileStamp stamp;
    stamp.path = path;
    if (file.exists()) {
        stamp.exists = true;
        stamp.size = file.size();
        stamp.modified = file.lastModified();
    }
    return stamp;
}

void RegisterWatch::poll()
{
    if (!m_connection || !m_connection->isOpen())
        return;
    const qint64 version = m_connection->changeCounter();
    if (version != m_dataVersion) {
        m_dataVersion = version;
        Q_EMIT traineesChanged();
    }
    bool ledger = false;
    for (FileStamp &stamp : m_entryStamps) {
        FileStamp now = stampOf(stamp.path);
        if (!(now == stamp)) {
            stamp = std::move(now);
            ledger = true;
        }
    }
    if (ledger)
        Q_EMIT ledgerChanged();
}

void RegisterWatch::noticeReceived(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload)
{
    if (!m_connection || source == QSqlDriver::SelfSource || name != QLatin1String(RegisterChangesChannel))
        return;
    const ChangeNotice notice = ParseChangeNotice(payload.toString());
    if (notice.intake != m_connection->address().intake() || notice.table == AccountTable)
        return;
    // Every other table of the intake holds ledger entries. A running timer is not restarted, so
    // that a long stream of changes still shows within the settle time of its first one.
    QTimer *settle = notice.table == TraineeTable ? m_traineeSettle : m_ledgerSettle;
    if (!settle->isActive())
        settle->start();
}

} // namespace vanteo
