#pragma once

#include "ui/ScriptFailure.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace vanteo {

// Every message box of the program goes through here, so tests can answer boxes without a
// window and see exactly which boxes were shown.
class MessageBox
{
    Q_GADGET

public:
    enum class Icon { None, Information, Warning, Error };
    Q_ENUM(Icon)
    enum class Buttons { Ok, OkCancel, YesNo };
    Q_ENUM(Buttons)
    enum class Answer { Ok, Cancel, Yes, No };
    Q_ENUM(Answer)

    // A modal box. Closing it without a button (Esc, the close box) answers Cancel for
    // OkCancel, No for YesNo and Ok for Ok. The default button, the one Enter presses, is
    // defaultAnswer's, or the first button (Ok, Yes) when none is given: a question whose Yes
    // loses data gives No.
    static Answer show(QWidget *parent, const QString &text,
                       const QString &title = QStringLiteral("信息："), Icon icon = Icon::None,
                       Buttons buttons = Buttons::Ok, std::optional<Answer> defaultAnswer = std::nullopt);

    struct Shown
    {
        QString text;
        QString title;
        Icon icon;
        Buttons buttons;
        Answer answer;
        Answer defaultAnswer;
    };

    // Test seam. While a Script lives no window opens: each box is recorded and answered from
    // the queue. An Ok-only box takes a queued Ok when that is next and is otherwise answered
    // Ok without touching the queue. A question with nothing queued, or with a queued answer
    // its buttons cannot give, is a failure: the failure handler runs (qFatal unless set) and
    // the box answers Cancel or No. Only one Script may live at a time.
    class Script : public ScriptFailure
    {
    public:
        Script();
        ~Script();
        Script(const Script &) = delete;
        Script &operator=(const Script &) = delete;

        void answer(Answer a);
        const QList<Shown> &shown() const;
        qsizetype pending() const;

    private:
        friend class MessageBox;
        Answer respond(const QString &text, const QString &title, Icon icon, Buttons buttons,
                       std::optional<Answer> defaultAnswer);

        QList<Answer> m_queue;
        QList<Shown> m_shown;
    };

private:
    static Answer showWindow(QWidget *parent, const QString &text, const QString &title,
                             Icon icon, Buttons buttons, Answer defaultAnswer);
};

} // namespace vanteo
