#include "ui/ProgressWindow.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

namespace vanteo {

namespace {

// The bar's own scale: totals beyond int range are mapped onto it.
constexpr int BarSteps = 1000;
int showDelay = 1000;

} // namespace

void ProgressWindow::setShowDelayForTests(int milliseconds) { showDelay = milliseconds; }

ProgressWindow::ProgressWindow(QWidget *parent, const QString &title, const QString &label, Stop stop)
    : m_dialog(new QProgressDialog(parent)), m_label(label), m_stopAllowed(stop == Stop::Allowed)
{
    m_dialog->setObjectName(objectNameForTests());
    m_dialog->setWindowTitle(title);
    m_dialog->setLabelText(label);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setRange(0, BarSteps);
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumDuration(showDelay);
    if (m_stopAllowed)
        m_dialog->setCancelButtonText(QStringLiteral("取消"));
    else
        m_dialog->setCancelButton(nullptr);
    // Starts the clock after which the window shows.
    m_dialog->setValue(0);
}

ProgressWindow::~ProgressWindow()
{
    delete m_dialog;
}

WorkProgress ProgressWindow::callback()
{
    return [this](qint64 done, qint64 total) { return advance(done, total); };
}

// Work that cannot stop goes on whatever closed the window (Escape, the window's close button).
bool ProgressWindow::cancelled() const { return m_stopAllowed && m_dialog && m_dialog->wasCanceled(); }

bool ProgressWindow::advance(qint64 done, qint64 total)
{
    if (!m_dialog)
        return true;
    const QString label = done == WaitingForOtherWriter
                              ? QStringLiteral("另一台电脑或另一个窗口正在写入登记册，等它写完后继续…")
                              : m_label;
    if (m_dialog->labelText() != label)
        m_dialog->setLabelText(label);
    const int value = total > 0 ? int(std::clamp(done, qint64(0), total) * BarSteps / total) : BarSteps;
    if (value != m_dialog->value())
        m_dialog->setValue(value);
    // Until the window shows, the parent is not held, so nothing typed or clicked may reach it
    // while the work runs; paint and timers (which show the window) still go on.
    QCoreApplication::processEvents(m_dialog->isVisible() ? QEventLoop::AllEvents
                                                          : QEventLoop::ExcludeUserInputEvents);
    return !cancelled();
}

} // namespace vanteo
