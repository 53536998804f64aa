#include "app/MainWindow.h"
#include "ui/ChineseLocale.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vanteo"));
    QApplication::setOrganizationName(QStringLiteral("Vanteo"));
    vanteo::UseChineseLocale(app);

    vanteo::MainWindow window;
    if (!window.start())
        return 0;
    window.show();
    return QApplication::exec();
}
