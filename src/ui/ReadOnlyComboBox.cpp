#include "ui/ReadOnlyComboBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace vanteo {

void ReadOnlyComboBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (QLineEdit *edit = lineEdit())
        edit->setReadOnly(readOnly);
}

void ReadOnlyComboBox::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}

void ReadOnlyComboBox::keyPressEvent(QKeyEvent *event)
{
    if (m_readOnly) {
        // The keys with which a combo box steps to another item or opens its list; the rest go
        // to the read-only line edit, which selects and copies but does not change the text.
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_F4:
        case Qt::Key_Space:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            event->ignore();
            return;
        default:
            break;
        }
    }
    QComboBox::keyPressEvent(event);
}

void ReadOnlyComboBox::wheelEvent(QWheelEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace vanteo
