// The programs as a package lays them out: <prefix>/bin holds the programs, <prefix>/libexec/vanteo
// the helpers, <prefix>/lib/vanteo/modules the modules, and the registers go to the per-user data
// directory, never beside the programs.
#include "data/DatabaseConnection.h"
#include "data/DatabaseTemplate.h"
#include "data/RecordSet.h"
#include "support/RegisterFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace vanteo;

namespace {

const QString FirstRegister = QStringLiteral("新数据库.mdb");

// Places a built program at path; a hard link where the file system allows one (the programs are
// large), a copy otherwise.
bool PlaceProgram(const QString &program, const QString &path)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    if (::link(QFile::encodeName(program).constData(), QFile::encodeName(path).constData()) == 0)
        return true;
    return QFile::copy(program, path) && QFile::setPermissions(path, QFile::permissions(program));
}

// A clean environment for a started program: no run directory of the tests, per-user
// directories inside root.
QProcessEnvironment ProgramEnvironment(const QString &root)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"VANTEO_RUN_DIR", "VANTEO_JET_READER", "VANTEO_XLS_READER", "VANTEO_MODULE_DIR", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/home/data"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/home/config"));
    return environment;
}

QStringList RegisterFiles(const QString &directory)
{
    return QDir(directory).entryList({QStringLiteral("*.mdb")}, QDir::Files);
}

// The permission bits of a file or folder, or -1 when it is not there.
int ModeOf(const QString &path)
{
    struct stat status;
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return int(status.st_mode & 07777);
}

// The files under directory that are not 0600 and the folders that are not 0700, each with its mode.
QStringList NotPrivate(const QString &directory, const QString &leaveOut = {})
{
    QStringList found;
    QDirIterator entries(directory, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (path == leaveOut)
            continue;
        const int mode = ModeOf(path);
        if (mode != (entries.fileInfo().isDir() ? 0700 : 0600))
            found.append(QStringLiteral("%1 %2").arg(path).arg(mode, 4, 8, QLatin1Char('0')));
    }
    return found;
}

} // namespace

class TestInstalledProgram : public QObject
{
    Q_OBJECT

private slots:
    // The umask most sessions have, so that a program that does not keep its files private shows.
    void initTestCase() { ::umask(022); }
    void answersWithoutDisplay_data();
    void answersWithoutDisplay();
    void firstStartWritesRegister_data();
    void firstStartWritesRegister();
    void convertFindsInstalledHelper();
    void importFindsInstalledHelper();
    void xlsxGoesThroughInstalledModule_data();
    void xlsxGoesThroughInstalledModule();
};

void TestInstalledProgram::answersWithoutDisplay_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("expected");
    QTest::newRow("version") << QStringLiteral("--version") << QStringLiteral("vanteo %1\n").arg(QStringLiteral(VANTEO_VERSION));
    QTest::newRow("help") << QStringLiteral("--help") << QStringLiteral("usage: vanteo [--version | --help]");
    QTest::newRow("short help") << QStringLiteral("-h") << QStringLiteral("vanteo-cli --help");
}

void TestInstalledProgram::answersWithoutDisplay()
{
    QFETCH(QString, option);
    QFETCH(QString, expected);
    QTemporaryDir root;
    QProcessEnvironment environment = ProgramEnvironment(root.path());
    // The X11 platform with no display to talk to: any window-system start would end the program.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VANTEO_PATH), {option});
    QVERIFY(program.waitForFinished(120000));
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY2(program.exitCode() == 0, qPrintable(program.readAllStandardError()));
    QVERIFY2(option == u"--version" ? out == expected : out.contains(expected), qPrintable(out));
    QVERIFY(RegisterFiles(root.path()).isEmpty());
}

void TestInstalledProgram::firstStartWritesRegister_data()
{
    QTest::addColumn<QString>("programPath");
    QTest::addColumn<QString>("registerDir");
    QTest::addColumn<QString>("existing"); // a register placed beside the program before the start
    // Installed: the bin directory stays for programs even when it can be written (as by root).
    QTest::newRow("installed") << QStringLiteral("usr/bin/vanteo") << QStringLiteral("home/data/Vanteo/Vanteo") << QString();
    // Unpacked into a folder of its own, the program keeps its registers beside it.
    QTest::newRow("own folder") << QStringLiteral("Vanteo/vanteo") << QStringLiteral("Vanteo") << QString();
    // Unpacked by hand into a folder named like an installation's: the registers beside it are
    // the ones in use, and no empty lookalike is made elsewhere.
    QTest::newRow("folder named bin holding registers") << QStringLiteral("Vanteo/bin/vanteo") << QStringLiteral("Vanteo/bin")
                                                         << QStringLiteral("2026春季.mdb");
}

void TestInstalledProgram::firstStartWritesRegister()
{
    QFETCH(QString, programPath);
    QFETCH(QString, registerDir);
    QFETCH(QString, existing);
    QTemporaryDir root(QDir(QStringLiteral(VANTEO_BINARY_DIR)).filePath(QStringLiteral("installed-XXXXXX")));
    QVERIFY(root.isValid());
    const QString program = root.filePath(programPath);
    QVERIFY(PlaceProgram(QStringLiteral(VANTEO_PATH), program));
    if (!existing.isEmpty())
        QVERIFY(test::MakeRegister(root.filePath(registerDir + u'/' + existing)));

    QProcessEnvironment environment = ProgramEnvironment(root.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("VANTEO_QUIT_AFTER_START"), QStringLiteral("1"));
    QProcess started;
    started.setProcessEnvironment(environment);
    started.start(program, {});
    QVERIFY(started.waitForFinished(120000));
    QCOMPARE(started.exitStatus(), QProcess::NormalExit);
    QVERIFY2(started.exitCode() == 0, qPrintable(started.readAllStandardError()));

    if (!existing.isEmpty()) {
        QCOMPARE(RegisterFiles(root.filePath(registerDir)), QStringList{existing});
        QCOMPARE(RegisterFiles(root.filePath(QStringLiteral("home/data/Vanteo/Vanteo"))), QStringList());
        return;
    }
    const QString registerPath = root.filePath(registerDir + u'/' + FirstRegister);
    QVERIFY2(QFileInfo(registerPath).isFile(), qPrintable(registerPath));
    // The register and whatever came with it (settings, ledger, the per-user data folder and the
    // folders above it that the program made) are the user's alone.
    QCOMPARE(ModeOf(registerPath), 0600);
    QCOMPARE(NotPrivate(root.filePath(registerDir), program), QStringList());
    QCOMPARE(NotPrivate(root.filePath(QStringLiteral("home"))), QStringList());
    if (QFileInfo(program).absolutePath() != QFileInfo(registerPath).absolutePath())
        QCOMPARE(RegisterFiles(QFileInfo(program).absolutePath()), QStringList());
    DatabaseConnection connection;
    QVERIFY(connection.open(registerPath));
    RecordSet accounts(connection);
    QVERIFY(accounts.open(QStringLiteral("manager"), RecordSet::Source::Table));
    QCOMPARE(accounts.recordCount(), 2);
}

void TestInstalledProgram::convertFindsInstalledHelper()
{
    QTemporaryDir root(QDir(QStringLiteral(VANTEO_BINARY_DIR)).filePath(QStringLiteral("installed-XXXXXX")));
    QVERIFY(root.isValid());
    const QString cli = root.filePath(QStringLiteral("usr/bin/vanteo-cli"));
    QVERIFY(PlaceProgram(QStringLiteral(VANTEO_CLI_PATH), cli));
    QVERIFY(PlaceProgram(QStringLiteral(JET_READER_PATH), root.filePath(QStringLiteral("usr/libexec/vanteo/vanteo-jet-reader"))));
    const QString oldRegister = QDir(qEnvironmentVariable("VANTEO_LEGACY_FIXTURES")).filePath(QStringLiteral("intake-2019.mdb"));
    QVERIFY2(QFileInfo(oldRegister).isFile(), qPrintable(oldRegister));
    const QString newRegister = root.filePath(QStringLiteral("converted.mdb"));

    QProcess convert;
    convert.setProcessEnvironment(ProgramEnvironment(root.path()));
    convert.start(cli, {QStringLiteral("convert"), oldRegister, newRegister});
    QVERIFY(convert.waitForFinished(120000));
    QVERIFY2(convert.exitCode() == 0, qPrintable(convert.readAllStandardError()));
    QCOMPARE(ModeOf(newRegister), 0600);

    DatabaseConnection connection;
    QVERIFY(connection.open(newRegister));
    RecordSet trainees(connection);
    QVERIFY(trainees.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
    QVERIFY(trainees.recordCount() > 0);
}

void TestInstalledProgram::importFindsInstalledHelper()
{
    QTemporaryDir root(QDir(QStringLiteral(VANTEO_BINARY_DIR)).filePath(QStringLiteral("installed-XXXXXX")));
    QVERIFY(root.isValid());
    const QString cli = root.filePath(QStringLiteral("usr/bin/vanteo-cli"));
    QVERIFY(PlaceProgram(QStringLiteral(VANTEO_CLI_PATH), cli));
    QVERIFY(PlaceProgram(QStringLiteral(XLS_READER_PATH), root.filePath(QStringLiteral("usr/libexec/vanteo/vanteo-xls-reader"))));
    const QString registerPath = root.filePath(QStringLiteral("a.mdb"));
    QVERIFY(WriteDatabaseTemplate(registerPath));

    QProcess import;
    import.setProcessEnvironment(ProgramEnvironment(root.path()));
    import.start(cli, {QStringLiteral("import"), registerPath, QStringLiteral(IMPORT_FIXTURES "/trainees.xls")});
    QVERIFY(import.waitForFinished(120000));
    // 2 would be a file that could not be read; 1 only says some rows were refused.
    QCOMPARE(import.exitStatus(), QProcess::NormalExit);
    QVERIFY2(import.exitCode() <= 1, qPrintable(import.readAllStandardError()));

    DatabaseConnection connection;
    QVERIFY(connection.open(registerPath));
    RecordSet trainees(connection);
    QVERIFY(trainees.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
    QVERIFY(trainees.recordCount() > 0);
}

void TestInstalledProgram::xlsxGoesThroughInstalledModule_data()
{
    QTest::addColumn<bool>("installed");
    QTest::newRow("module installed") << true;
    QTest::newRow("module missing") << false;
}

void TestInstalledProgram::xlsxGoesThroughInstalledModule()
{
    QFETCH(bool, installed);
    QTemporaryDir root(QDir(QStringLiteral(VANTEO_BINARY_DIR)).filePath(QStringLiteral("installed-XXXXXX")));
    QVERIFY(root.isValid());
    const QString cli = root.filePath(QStringLiteral("usr/bin/vanteo-cli"));
    QVERIFY(PlaceProgram(QStringLiteral(VANTEO_CLI_PATH), cli));
    if (installed)
        QVERIFY(PlaceProgram(QStringLiteral(XLSX_MODULE_PATH), root.filePath(QStringLiteral("usr/lib/vanteo/modules/vanteo-xlsx.so"))));
    const QString registerPath = root.filePath(QStringLiteral("a.mdb"));
    QVERIFY(test::MakeRegister(registerPath, {test::TraineeFields(QStringLiteral("1"), QStringLiteral("甲")),
                                              test::TraineeFields(QStringLiteral("2"), QStringLiteral("乙"))}));
    const QString workbook = root.filePath(QStringLiteral("trainees.xlsx"));

    const auto run = [&](const QStringList &arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(ProgramEnvironment(root.path()));
        process->start(cli, arguments);
        process->waitForFinished(120000);
        return process;
    };
    const auto exported = run({QStringLiteral("export"), registerPath, workbook});
    QCOMPARE(exported->exitStatus(), QProcess::NormalExit);
    const QString said = QString::fromUtf8(exported->readAllStandardError());
    if (!installed) {
        QVERIFY(exported->exitCode() != 0);
        QVERIFY2(said.contains(QStringLiteral("无法加载Excel工作簿模块")), qPrintable(said));
        QVERIFY(!QFileInfo::exists(workbook));
        return;
    }
    QVERIFY2(exported->exitCode() == 0, qPrintable(said));
    // Read back into an empty register: the module's reader as well as its writer.
    const QString copyPath = root.filePath(QStringLiteral("b.mdb"));
    QVERIFY(WriteDatabaseTemplate(copyPath));
    const auto imported = run({QStringLiteral("import"), copyPath, workbook});
    QVERIFY2(imported->exitCode() == 0, qPrintable(imported->readAllStandardError()));
    DatabaseConnection connection;
    QVERIFY(connection.open(copyPath));
    RecordSet trainees(connection);
    QVERIFY(trainees.open(QStringLiteral("学员管理"), RecordSet::Source::Table));
    QCOMPARE(trainees.recordCount(), 2);
}

QTEST_GUILESS_MAIN(TestInstalledProgram)
#include "test_installed_program.moc"
