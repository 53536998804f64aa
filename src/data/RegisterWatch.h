#pragma once

#include <QDateTime>
#include <QObject>
#include <QSqlDriver>
#include <QStringList>

#include <vector>

class QTimer;

namespace vanteo {

class DatabaseConnection;

// Tells when another desk changed the open register, one signal per kind of change, so that the
// windows show it without 刷新. A register file is looked at on a timer: SQLite's data version
// on the main connection (which moves only with other connections' commits) and the ledger's
// entry files' size and time. A server register notifies the main connection (ChangeNotices.h);
// changes this desk made through it are left out. A burst of changes gives one signal.
class RegisterWatch : public QObject
{
    Q_OBJECT

public:
    // Well under the two seconds within which a change is to show on every desk.
    static constexpr int PollIntervalMs = 500;
    // Notifications arriving within this time of each other count as one change.
    static constexpr int SettleMs = 150;

    explicit RegisterWatch(QObject *parent = nullptr);

    // Watches the register open on connection (which must outlive the watch or be stopped
    // first), and the entry files on a file register; stops any earlier watch.
    void start(DatabaseConnection &connection, const QStringList &entryFiles = {});
    void stop();
    bool isWatching() const { return m_connection != nullptr; }

    // Looks for changes now, as the timer does.
    void poll();

Q_SIGNALS:
    void traineesChanged();
    void ledgerChanged();

private:
    struct FileStamp
    {
        QString path;
        bool exists = false;
        qint64 size = 0;
        QDateTime modified;
        bool operator==(const FileStamp &other) const = default;
    };
    static FileStamp stampOf(const QString &path);
    void noticeReceived(const QString &name, QSqlDriver::NotificationSource source, const QVariant &payload);

    DatabaseConnection *m_connection = nullptr;
    QTimer *m_pollTimer;
    QTimer *m_traineeSettle;
    QTimer *m_ledgerSettle;
    qint64 m_dataVersion = -1;
    std::vector<FileStamp> m_entryStamps;
    QMetaObject::Connection m_notices;
};

} // namespace vanteo
