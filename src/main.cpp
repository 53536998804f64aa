#include "BuildSettings.h"
#include "app/MainWindow.h"
#include "data/PrivateFiles.h"
#include "ui/ChineseLocale.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char Usage[] =
    "用法 / usage: vanteo [--version | --help]\n"
    "Vanteo 驾校学员管理系统：启动后先登录，再管理学员资料、收支和报表。\n"
    "Vanteo, a driving-school trainee register: log in, then keep trainees, income, expenses and reports.\n"
    "\n"
    "  --version   显示版本 / print the version\n"
    "  --help      显示本说明 / print this help\n"
    "\n"
    "数据文件放在运行目录：程序所在目录可写时为该目录，安装后为 ~/.local/share/Vanteo/Vanteo；\n"
    "环境变量 VANTEO_RUN_DIR 可指定其他目录。\n"
    "The register files live in the run directory: the program's own directory when it can be\n"
    "written, ~/.local/share/Vanteo/Vanteo once installed; VANTEO_RUN_DIR names another one.\n"
    "命令行工具 / command-line tool: vanteo-cli --help\n";

// Answers --version and --help before any window system is touched, so that they work on a
// machine without a display. Returns -1 when the program should start as usual.
int AnswerWithoutDisplay(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("vanteo %s\n", vanteo::build::Version);
            return EXIT_SUCCESS;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            return EXIT_SUCCESS;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    vanteo::MakeNewFilesPrivate();
    if (const int answered = AnswerWithoutDisplay(argc, argv); answered >= 0)
        return answered;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vanteo"));
    QApplication::setOrganizationName(QStringLiteral("Vanteo"));
    vanteo::UseChineseLocale(app);

    // For checking an installation unattended: the program starts as usual (first register
    // written, login window up) and leaves as soon as its first window waits for the operator.
    // Every window that waits is left at once, a notice shown before the login as well.
    if (qEnvironmentVariableIntValue("VANTEO_QUIT_AFTER_START") == 1) {
        auto *leave = new QTimer(&app);
        QObject::connect(leave, &QTimer::timeout, &app, [] { QCoreApplication::exit(0); });
        leave->start(0);
    }

    vanteo::MainWindow window;
    if (!window.start())
        return 0;
    window.show();
    return QApplication::exec();
}
