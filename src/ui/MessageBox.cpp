#include "ui/MessageBox.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QStyle>
#include <QMetaEnum>

namespace vanteo {

namespace {

MessageBox::Script *g_script = nullptr;

template <typename Enum>
QString name(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(int(value)));
}

bool fits(MessageBox::Answer answer, MessageBox::Buttons buttons)
{
    using A = MessageBox::Answer;
    switch (buttons) {
    case MessageBox::Buttons::Ok: return answer == A::Ok;
    case MessageBox::Buttons::OkCancel: return answer == A::Ok || answer == A::Cancel;
    case MessageBox::Buttons::YesNo: return answer == A::Yes || answer == A::No;
    }
    return false;
}

// What a box answers when it is closed without a button, and after a scripting failure.
MessageBox::Answer dismissed(MessageBox::Buttons buttons)
{
    switch (buttons) {
    case MessageBox::Buttons::Ok: return MessageBox::Answer::Ok;
    case MessageBox::Buttons::OkCancel: return MessageBox::Answer::Cancel;
    case MessageBox::Buttons::YesNo: return MessageBox::Answer::No;
    }
    return MessageBox::Answer::Cancel;
}

// The button Enter presses when the caller names none: the first one, as QMessageBox picks it.
MessageBox::Answer firstButton(MessageBox::Buttons buttons)
{
    return buttons == MessageBox::Buttons::YesNo ? MessageBox::Answer::Yes : MessageBox::Answer::Ok;
}

// A box is as wide as its text and buttons; a short text would leave the window system too
// little room for the caption ("提…息!"). The box is held as wide as the caption in the bold
// title font, with room for the window icon and the caption's buttons.
void KeepCaptionWhole(QMessageBox &box, const QString &title)
{
    QFont captionFont = box.font();
    captionFont.setBold(true);
    const int buttonsRoom = 4 * box.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &box);
    const int width = QFontMetrics(captionFont).horizontalAdvance(title) + buttonsRoom;
    // The box sizes itself to its layout's least width, so the room is held there.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
}

} // namespace

MessageBox::Answer MessageBox::show(QWidget *parent, const QString &text, const QString &title,
                                    Icon icon, Buttons buttons, std::optional<Answer> defaultAnswer)
{
    if (g_script)
        return g_script->respond(text, title, icon, buttons, defaultAnswer);
    // A default the box has no button for would leave Enter pressing nothing.
    const Answer shownDefault = defaultAnswer && fits(*defaultAnswer, buttons) ? *defaultAnswer : firstButton(buttons);
    return showWindow(parent, text, title, icon, buttons, shownDefault);
}

MessageBox::Answer MessageBox::showWindow(QWidget *parent, const QString &text,
                                          const QString &title, Icon icon, Buttons buttons, Answer defaultAnswer)
{
    static constexpr QMessageBox::StandardButton standardOf[] = {QMessageBox::Ok, QMessageBox::Cancel,
                                                                 QMessageBox::Yes, QMessageBox::No};
    static constexpr QMessageBox::Icon icons[] = {QMessageBox::NoIcon, QMessageBox::Information,
                                                  QMessageBox::Warning, QMessageBox::Critical};
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    QMessageBox::StandardButton escape = QMessageBox::Ok;
    if (buttons == Buttons::OkCancel) {
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        escape = QMessageBox::Cancel;
    } else if (buttons == Buttons::YesNo) {
        standard = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
    }

    QMessageBox box(icons[int(icon)], title, QString(), standard, parent);
    // Texts may come from outside (an update page, a column of a copied file): shown as typed,
    // they can never become a link or a picture.
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setEscapeButton(escape);
    box.setDefaultButton(standardOf[int(defaultAnswer)]);
    KeepCaptionWhole(box, title);
    box.exec();

    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Cancel: return Answer::Cancel;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return dismissed(buttons);
    }
}

MessageBox::Script::Script()
{
    if (g_script) {
        // The live script keeps answering; this one only reports the mistake.
        g_script->fail(QStringLiteral("A second MessageBox::Script was created while one is live"));
        return;
    }
    g_script = this;
}

MessageBox::Script::~Script()
{
    if (g_script == this)
        g_script = nullptr;
}

void MessageBox::Script::answer(Answer a) { m_queue.append(a); }

const QList<MessageBox::Shown> &MessageBox::Script::shown() const { return m_shown; }

qsizetype MessageBox::Script::pending() const { return m_queue.size(); }

MessageBox::Answer MessageBox::Script::respond(const QString &text, const QString &title,
                                               Icon icon, Buttons buttons, std::optional<Answer> defaultAnswer)
{
    const auto describe = [&] {
        return QStringLiteral("message box \"%1\" titled \"%2\" with buttons %3")
            .arg(text, title, name(buttons));
    };

    Answer answer = dismissed(buttons);
    // Record before failing, so a handler that inspects shown() sees this box.
    m_shown.append({text, title, icon, buttons, answer, defaultAnswer.value_or(firstButton(buttons))});
    if (defaultAnswer && !fits(*defaultAnswer, buttons)) {
        fail(QStringLiteral("Default answer %1 does not fit %2").arg(name(*defaultAnswer), describe()));
    } else if (buttons == Buttons::Ok) {
        if (!m_queue.isEmpty() && m_queue.first() == Answer::Ok)
            m_queue.removeFirst();
    } else if (m_queue.isEmpty()) {
        fail(QStringLiteral("No answer queued for %1").arg(describe()));
    } else if (const Answer queued = m_queue.takeFirst(); !fits(queued, buttons)) {
        fail(QStringLiteral("Queued answer %1 does not fit %2").arg(name(queued), describe()));
    } else {
        answer = queued;
        m_shown.last().answer = answer;
    }
    return answer;
}

} // namespace vanteo
