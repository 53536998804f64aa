// vanteo-convert OLD.mdb NEW.mdb: turns a register of the old program (Access 2000 / Jet 4) into a
// register of Vanteo's own, for schools that bring many intake files at once.
#include "data/PrivateFiles.h"
#include "legacy/LegacyConverter.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

using namespace vanteo;

int main(int argc, char *argv[])
{
    MakeNewFilesPrivate();
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (arguments.size() != 3 || arguments[1].startsWith(u'-')) {
        err << "用法 / usage: vanteo-convert OLD.mdb NEW.mdb\n"
               "把旧版程序的数据库 OLD.mdb 转换为新格式，写成 NEW.mdb（NEW.mdb 不能已经存在）。\n"
               "Converts the old program's register OLD.mdb into a new register NEW.mdb, which must not exist yet.\n";
        return 2;
    }
    const QString oldPath = arguments[1];
    const QString newPath = arguments[2];

    QString error;
    LegacyConversion report;
    if (!ConvertLegacyRegister(oldPath, newPath, &error, &report)) {
        err << "vanteo-convert: 无法转换「" << QDir::toNativeSeparators(oldPath) << "」：" << error << '\n';
        return 1;
    }
    out << "学员管理: " << report.trainees << " 行\n"
        << "manager: " << report.accounts << " 行\n"
        << "已写入「" << QDir::toNativeSeparators(newPath) << "」\n";
    return 0;
}
