#pragma once

#include "reports/ReportRequest.h"

#include <QPushButton>

namespace vanteo {

// A colour picker: a button showing its colour that asks for another through the colour dialog.
class ColourButton : public QPushButton
{
    Q_OBJECT

public:
    explicit ColourButton(QWidget *parent = nullptr);

    // 0xBBGGRR.
    int colour() const { return m_colour; }
    void setColour(int colour);

private:
    void pick();

    int m_colour = 0xFFFFFF;
};

} // namespace vanteo
