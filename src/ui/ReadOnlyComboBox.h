#pragma once

#include <QComboBox>

namespace vanteo {

// An editable combo box that can be made read-only, as a line edit can: its text can still be
// selected and copied, but nothing can be typed, picked from the list or scrolled to.
class ReadOnlyComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // Call after setEditable(true): the combo's line edit takes the setting.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

    void showPopup() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    bool m_readOnly = false;
};

} // namespace vanteo
