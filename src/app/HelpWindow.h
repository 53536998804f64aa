#pragma once

#include <QWidget>

namespace vanteo {

// The program's own help pages, shown when no compiled help file and viewer are at hand.
class HelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit HelpWindow(QWidget *parent = nullptr);
    // Shows the one help window, creating it on first use.
    static void showHelp(QWidget *owner);
};

// The run directory's compiled help file in the first viewer installed, else the program's own
// pages.
void OpenHelp(QWidget *owner);

// The program's icon: the pictures of its menu entry.
QIcon ProgramIcon();

} // namespace vanteo
