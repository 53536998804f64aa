#pragma once

#include "data/RegisterAddress.h"

#include <QObject>
#include <QString>

class QTimer;

namespace vanteo {

class DatabaseConnection;

// Keeps an eye on a desk's connection to its register: every few seconds it asks whether the
// server (or the share holding the file) still answers. Once it does not, lost() says why, and
// a trial connection is tried again and again with a growing pause, until one opens: reachable()
// then tells the desk to open its own connection anew. Nothing is read or written meanwhile.
class RegisterLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int CheckIntervalMs = 2000;
    static constexpr int FirstPauseMs = 500;
    static constexpr int LongestPauseMs = 15000;

    explicit RegisterLink(QObject *parent = nullptr);

    // Watches the connection (which must outlive the watch or be stopped first).
    void watch(DatabaseConnection &connection);
    void stop();
    bool isLost() const { return m_lost; }
    const QString &lostReason() const { return m_reason; }
    // Asks now (after a write that failed, say); false, with lost() told once, when it does not answer.
    bool check();
    // The desk could not open its connection after reachable(): trying goes on.
    void keepTrying();

Q_SIGNALS:
    void lost(const QString &reason);
    void reachable();

private:
    void tryAgain();

    DatabaseConnection *m_connection = nullptr;
    RegisterAddress m_address;
    QTimer *m_checkTimer;
    QTimer *m_retryTimer;
    int m_pauseMs = FirstPauseMs;
    bool m_lost = false;
    QString m_reason;
};

} // namespace vanteo
