#include "app/MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vanteo"));
    QApplication::setOrganizationName(QStringLiteral("Vanteo"));

    vanteo::MainWindow window;
    if (!window.start())
        return 0;
    window.show();
    return QApplication::exec();
}
