#include "ui/DatePopup.h"

#include "data/Conversions.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>

namespace vanteo {

DatePopup::DatePopup(QWidget *owner) : QCalendarWidget(owner)
{
    setWindowFlags(Qt::Popup);
    // Typing a date into the calendar itself changed its year behind the clerk's back.
    setDateEditEnabled(false);
    // Keys reach the calendar itself or one of its parts, depending on where its focus is.
    installEventFilter(this);
    for (QWidget *part : findChildren<QWidget *>())
        part->installEventFilter(this);
    connect(this, &QCalendarWidget::clicked, this, &DatePopup::pick);
    connect(this, &QCalendarWidget::activated, this, &DatePopup::pick);
}

void DatePopup::showFor(QLineEdit *field)
{
    if (m_field)
        m_field->removeEventFilter(this);
    m_field = field;
    m_watchedField = field;
    field->installEventFilter(this);
    adjustSize();
    const QRect screen = field->screen()->availableGeometry();
    QPoint at = field->mapToGlobal(QPoint(0, field->height()));
    if (at.y() + height() > screen.bottom() + 1)
        at.setY(field->mapToGlobal(QPoint()).y() - height());
    at.setX(std::clamp(at.x(), screen.left(), std::max(screen.left(), screen.right() + 1 - width())));
    move(at);
    show();
}

void DatePopup::pick(const QDate &date)
{
    if (!isVisible() || !m_field)
        return;
    hide();
    m_field->setText(DateText(date));
}

bool DatePopup::holdsFocus() const
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == this || isAncestorOf(focus));
}

bool DatePopup::passKeyToField(QObject *receiver, QKeyEvent *key)
{
    // The month bar's year box keeps its digits: the clerk is choosing a year there. A key the
    // window system hands to the calendar itself while the box is open is the box's too.
    const auto inYearBox = [](QObject *object) { return object && qobject_cast<QAbstractSpinBox *>(object); };
    if (!m_field || inYearBox(receiver) || inYearBox(receiver->parent()))
        return false;

    switch (key->key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Left: case Qt::Key_Right:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
    case Qt::Key_Return: case Qt::Key_Enter: case Qt::Key_Escape:
        return false;
    default:
        break;
    }
    if (key->text().isEmpty() && key->key() != Qt::Key_Backspace && key->key() != Qt::Key_Delete)
        return false;
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), ushort(key->count()));
    if (auto *yearBox = findChild<QAbstractSpinBox *>(); yearBox && yearBox->isVisible()) {
        yearBox->setFocus(Qt::OtherFocusReason);
        QCoreApplication::sendEvent(yearBox, &copy);
        return true;
    }
    // Keys typed right after the first one may still arrive here: they belong to the field too.
    hide();
    m_field->setFocus(Qt::PopupFocusReason);
    QCoreApplication::sendEvent(m_field, &copy);
    return true;
}

bool DatePopup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedField) {
        // The calendar takes the focus while it is open, also when a click on a day or on the
        // year moves it into one of the calendar's parts; any other loss of focus closes it.
        if (event->type() == QEvent::FocusOut && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason
            && !holdsFocus())
            hide();
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return passKeyToField(watched, static_cast<QKeyEvent *>(event));
    if (!isVisible())
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        // A right-click on a day picks it like a left click.
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::RightButton || event->type() == QEvent::MouseButtonDblClick)
            return false;
        QMouseEvent left(event->type(), mouse->position(), mouse->scenePosition(), mouse->globalPosition(), Qt::LeftButton,
                         event->type() == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, mouse->modifiers());
        QCoreApplication::sendEvent(watched, &left);
        return true;
    }
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace vanteo
