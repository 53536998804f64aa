/*
 * Polls a watched connection on a repeating timer. Once it fails, a single-shot timer probes the
 * saved address on a worker thread, with a pause that doubles after each failed probe. lost() is
 * emitted once per loss, and watch() or stop() clears that state.
 */
#include "data/RegisterLink.h"

#include "data/DatabaseConnection.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace vanteo {

RegisterLink::RegisterLink(QObject *parent) : QObject(parent), m_checkTimer(new QTimer(this)), m_retryTimer(new QTimer(this))
{
    m_checkTimer->setInterval(CheckIntervalMs);
    m_retryTimer->setSingleShot(true);
    connect(m_checkTimer, &QTimer::timeout, this, &RegisterLink::check);
    connect(m_retryTimer, &QTimer::timeout, this, &RegisterLink::tryAgain);
}

void RegisterLink::watch(DatabaseConnection &connection)
{
    stop();
    m_connection = &connection;
    m_address = connection.address();
    // A connection that is not open is kept but not polled.
    if (connection.isOpen())
        m_checkTimer->start();
}

void RegisterLink::stop()
{
    m_checkTimer->stop();
    m_retryTimer->stop();
    m_connection = nullptr;
    m_lost = false;
    m_reason.clear();
    m_pauseMs = FirstPauseMs;
}

bool RegisterLink::check()
{
    // With no connection this answers true; once lost it answers false without asking again or
    // emitting lost() a second time.
    if (!m_connection || m_lost)
        return !m_lost;
    QString why;
    if (m_connection->reachesRegister(&why))
        return true;
    m_lost = true;
    m_reason = why;
    m_checkTimer->stop();
    m_pauseMs = FirstPauseMs;
    m_retryTimer->start(m_pauseMs);
    emit lost(m_reason);
    return false;
}

void RegisterLink::keepTrying()
{
    // The first retry waits 500; each later one doubles it: 1000, 2000, 4000, 8000, then 15000 for
    // every try after.
    m_pauseMs = std::min(m_pauseMs * 2, LongestPauseMs);
    m_retryTimer->start(m_pauseMs);
}

void RegisterLink::tryAgain()
{
    // On a thread of its own: a server that does not answer may take seconds to say so, and the
    // window stays usable meanwhile.
    const QPointer<RegisterLink> self(this);
    // The address is copied into the thread, and the trial connection closes at the end of its
    // scope before the result is posted.
    QThread *trial = QThread::create([self, address = m_address] {
        bool opened = false;
        {
            DatabaseConnection connection;
            opened = connection.open(address);
        }
        // The result is handled back on the main thread; a link destroyed or stopped meanwhile
        // ignores it.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self, opened] {
            if (!self || !self->m_lost)
                return;
            if (opened)
                emit self->reachable();
            else
                self->keepTrying();
        }, Qt::QueuedConnection);
    });
    connect(trial, &QThread::finished, trial, &QObject::deleteLater);
    trial->start();
}

} // namespace vanteo
