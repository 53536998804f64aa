// The features kept in modules, on the real main window: nothing of theirs is loaded at start,
// each loads its libraries the first time it is used, found beside the program as the program
// finds it, and a module that is missing, damaged or of another build is named in a message.
#include "data/FeatureModule.h"
#include "insightwindows/StatisticsWindow.h"
#include "lists/RecordListView.h"
#include "reports/FormulaWindow.h"
#include "support/MainWindowSession.h"
#include "support/RegisterFixture.h"
#include "ui/Dialogs.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace vanteo;
using namespace vanteo::test;

namespace {

const QStringList ModuleLibraries{QStringLiteral("libQt6Charts.so"), QStringLiteral("libQt6Network.so"),
                                  QStringLiteral("libxlsxwriter.so"), QStringLiteral("libzip.so"),
                                  QStringLiteral("libmuparser.so")};

// The module libraries this process has mapped.
QStringList LoadedModuleLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    const QString mapped = QString::fromLocal8Bit(maps.readAll());
    QStringList loaded;
    for (const QString &library : ModuleLibraries) {
        if (mapped.contains(u'/' + library))
            loaded.append(library);
    }
    return loaded;
}

struct Session : MainWindowSession
{
    Session()
    {
        TEST_SETUP(MakeRegister(run.filePath(QStringLiteral("a.mdb")), {TraineeFields(QStringLiteral("1"), QStringLiteral("甲"))}));
        TEST_SETUP(start());
    }
    StatisticsWindow *openStatistics()
    {
        return trigger(QStringLiteral("&T.统计分析")) ? child<StatisticsWindow>(QStringLiteral("统计分析")) : nullptr;
    }
    void exportList(const QString &path)
    {
        dialogs.answerSaveFileName(path, QStringLiteral("电子表格(*.xlsx)"));
        child<QAction>(QStringLiteral("&H.导出Excel"))->trigger();
    }
    Dialogs::Script dialogs;
};

// The modules' directory for the life of the object.
struct ModuleDirectoryOverride
{
    explicit ModuleDirectoryOverride(const QString &directory) { qputenv("VANTEO_MODULE_DIR", QFile::encodeName(directory)); }
    ~ModuleDirectoryOverride() { qunsetenv("VANTEO_MODULE_DIR"); }
};

} // namespace

class TestFeatureModules : public QObject
{
    Q_OBJECT

private slots:
    // The test program sits beside the modules, as vanteo does: the tests' directory setting is
    // dropped so that they are found the program's way.
    void initTestCase() { qunsetenv("VANTEO_MODULE_DIR"); }

    // First, while no module is loaded in this process.
    void badModuleIsRefusedWithReason_data();
    void badModuleIsRefusedWithReason();
    void missingModulesLeaveFeaturesSayingWhy();
    void featuresLoadTheirLibrariesOnFirstUse();
};

void TestFeatureModules::badModuleIsRefusedWithReason_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("找不到这个文件");
    QTest::newRow("damaged") << QByteArray("\x7f" "ELF not really") << QStringLiteral("文件已损坏、不是本程序的模块或缺少它要用的系统库");
    QTest::newRow("other build") << QByteArray("stale") << QStringLiteral("模块的版本与本程序不符");
}

void TestFeatureModules::badModuleIsRefusedWithReason()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    QTemporaryDir directory;
    const ModuleDirectoryOverride moduleDirectory(directory.path());
    const QString path = ModuleFilePath(QStringLiteral("vanteo-test"));
    if (content == "stale")
        QVERIFY(QFile::copy(QStringLiteral(STALE_MODULE_PATH), path));
    else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(content) == content.size());
    }
    QString error;
    QVERIFY(!LoadModuleTable(QStringLiteral("vanteo-test"), QStringLiteral("图表"), 1, &error));
    QVERIFY2(error.startsWith(QStringLiteral("无法加载图表模块“%1”：").arg(path)), qPrintable(error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestFeatureModules::missingModulesLeaveFeaturesSayingWhy()
{
    QTemporaryDir empty;
    const ModuleDirectoryOverride moduleDirectory(empty.path());
    Session s;

    // Statistics: the tables as ever, the reason in place of each chart, and no picture saved.
    StatisticsWindow *statistics = s.openStatistics();
    QVERIFY(statistics);
    QCOMPARE(statistics->tally().all.count, 1);
    const QList<QLabel *> reasons = statistics->findChildren<QLabel *>(QStringLiteral("图表无法加载"));
    QCOMPARE(reasons.size(), 2);
    QVERIFY2(reasons.first()->text().startsWith(QStringLiteral("无法加载图表模块")), qPrintable(reasons.first()->text()));
    s.dialogs.answerSaveFileName(s.run.filePath(QStringLiteral("funnel.png")));
    statistics->findChild<QPushButton *>(QStringLiteral("按钮保存图表"))->click();
    QVERIFY2(s.lastMessage().startsWith(QStringLiteral("图表没有保存：无法加载图表模块")), qPrintable(s.lastMessage()));
    QVERIFY(!QFileInfo::exists(s.run.filePath(QStringLiteral("funnel.png"))));
    statistics->close();

    // An .xlsx export fails before any file is made.
    const QString workbook = s.run.filePath(QStringLiteral("学员.xlsx"));
    s.exportList(workbook);
    QVERIFY2(s.lastMessage().startsWith(QStringLiteral("导出失败，文件没有写成：无法加载Excel工作簿模块")), qPrintable(s.lastMessage()));
    QVERIFY(!QFileInfo::exists(workbook));

    // The update check asked from the menu says why it could not ask.
    qputenv("VANTEO_UPDATE_URL", "http://127.0.0.1:9/update.htm");
    QVERIFY(s.trigger(QStringLiteral("&X.升级")));
    qunsetenv("VANTEO_UPDATE_URL");
    QVERIFY2(s.lastMessage().startsWith(QStringLiteral("无法加载网络模块")), qPrintable(s.lastMessage()));

    // A formula column cannot be checked, and says so instead of calling the formula wrong.
    FormulaWindow formula({QStringLiteral("交费金额")}, &s.window);
    formula.findChild<QLineEdit *>(QStringLiteral("新列名编辑框"))->setText(QStringLiteral("两倍"));
    formula.findChild<QLineEdit *>(QStringLiteral("公式编辑框"))->setText(QStringLiteral("[交费金额]*2"));
    formula.findChild<QPushButton *>(QStringLiteral("确定"))->click();
    QVERIFY2(s.lastMessage().startsWith(QStringLiteral("无法加载公式模块")), qPrintable(s.lastMessage()));
    QCOMPARE(formula.result(), int(QDialog::Rejected));

    QCOMPARE(LoadedModuleLibraries(), QStringList());
}

void TestFeatureModules::featuresLoadTheirLibrariesOnFirstUse()
{
    Session s;
    QCOMPARE(LoadedModuleLibraries(), QStringList());

    StatisticsWindow *statistics = s.openStatistics();
    QVERIFY(statistics);
    QVERIFY(statistics->findChildren<QLabel *>(QStringLiteral("图表无法加载")).isEmpty());
    QCOMPARE(LoadedModuleLibraries(), QStringList{QStringLiteral("libQt6Charts.so")});
    const QString picture = s.run.filePath(QStringLiteral("funnel.png"));
    s.dialogs.answerSaveFileName(picture);
    statistics->findChild<QPushButton *>(QStringLiteral("按钮保存图表"))->click();
    QFile saved(picture);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QVERIFY(saved.read(4) == "\x89PNG");
    statistics->close();

    const QString workbook = s.run.filePath(QStringLiteral("学员.xlsx"));
    s.exportList(workbook);
    QCOMPARE(s.lastMessage(), QStringLiteral("恭喜你,导出成功."));
    QFile exported(workbook);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QVERIFY(exported.read(2) == "PK");
    QVERIFY(LoadedModuleLibraries().contains(QStringLiteral("libxlsxwriter.so")));

    FormulaWindow formula({QStringLiteral("交费金额")}, &s.window);
    formula.findChild<QLineEdit *>(QStringLiteral("新列名编辑框"))->setText(QStringLiteral("两倍"));
    formula.findChild<QLineEdit *>(QStringLiteral("公式编辑框"))->setText(QStringLiteral("[交费金额]*2"));
    formula.findChild<QPushButton *>(QStringLiteral("确定"))->click();
    QCOMPARE(formula.result(), int(QDialog::Accepted));
    QVERIFY(LoadedModuleLibraries().contains(QStringLiteral("libmuparser.so")));
}

QTEST_MAIN(TestFeatureModules)
#include "test_feature_modules.moc"
