#pragma once

#include "data/WorkProgress.h"

#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

namespace vanteo {

// The progress window of one long piece of work done on the window's own thread. It stays out
// of sight for work that ends within about a second; after that it shows the label and a bar,
// holds the parent window (window-modal) and, when the work can be stopped cleanly, a 取消
// button. The work reports through callback(), which also keeps the windows painted.
class ProgressWindow
{
public:
    enum class Stop { Allowed, NotAllowed };

    ProgressWindow(QWidget *parent, const QString &title, const QString &label, Stop stop);
    ~ProgressWindow();
    ProgressWindow(const ProgressWindow &) = delete;
    ProgressWindow &operator=(const ProgressWindow &) = delete;

    // Advances the bar and handles pending events; false once the operator pressed 取消.
    WorkProgress callback();
    bool cancelled() const;

    // objectName of the progress window, for finding it in a window's children.
    static QString objectNameForTests() { return QStringLiteral("工作进度"); }
    // How long work runs before the window shows; tests set 0 to see it for short work.
    static void setShowDelayForTests(int milliseconds);

private:
    bool advance(qint64 done, qint64 total);

    QPointer<QProgressDialog> m_dialog;
    QString m_label;
    bool m_stopAllowed;
};

} // namespace vanteo
