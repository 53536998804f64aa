// The update check and its HTTP fetch against a small HTTP server inside the test.
#include "app/MainWindow.h"
#include "data/Gbk.h"
#include "register/StudentFormPage.h"
#include "exchange/PageFetcher.h"
#include "exchange/UpdateCheck.h"
#include "support/LoginDriver.h"
#include "support/TestRunDirectory.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QLineEdit>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace vanteo;
using namespace std::chrono_literals;
using Answer = MessageBox::Answer;
using Buttons = MessageBox::Buttons;

namespace {

// Answers every request with one configured response (or a per-path one), or never answers, and
// keeps every request it read.
class PageServer : public QObject
{
public:
    // The reply the server sends: status is the text after "HTTP/1.1 ", and headers are written
    // raw after the built-in ones, each line ending in CRLF.
    struct Response
    {
        QByteArray status = "200 OK";
        QByteArray headers;
        QByteArray body;
        // Without a Content-Length header the body ends where the connection closes.
        bool sendLength = true;
        // Bytes sent after the body, in pieces as the client takes them, until it hangs up.
        qint64 padding = 0;
    };
    // A request as read: the request line trimmed, the headers in the order they came, and a body
    // of as many bytes as Content-Length gave.
    struct Request
    {
        QByteArray line;
        QList<std::pair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Every value of the header whose name matches in any letter case, in the order sent, so a
        // test can tell that a header went exactly once.
        QList<QByteArray> values(QByteArrayView name) const
        {
            QList<QByteArray> found;
            for (const auto &[key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    found.append(value);
            }
            return found;
        }
    };

    PageServer()
    {
        // Port 0 lets the system choose a free port. QVERIFY here can only leave the constructor,
        // so a failed listen shows up as a failing test.
        QVERIFY(m_server.listen(QHostAddress::LocalHost, 0));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several connections, so all pending ones are taken.
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                accept(socket);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QString address(const QString &path = QStringLiteral("/update.htm")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
    }
    // Only the body changes, encoded as GBK; status, headers and padding stay as they were.
    void servePage(const QString &text) { response.body = GbkEncode(text); }

    // When false, requests are still read and recorded, but no reply is sent and the connection
    // stays open.
    bool answering = true;
    Response response;
    // Replies by request target, such as /moved, used in place of response when the target
    // matches.
    QHash<QByteArray, Response> routes;
    QList<Request> requests;
    // Counts every accepted connection, even one that sends no request.
    int connections = 0;
    // Padding bytes queued so far, across all replies.
    qint64 paddingSent = 0;
    // Runs for each request as it arrives, before it is answered.
    std::function<void()> onRequest;

private:
    void accept(QTcpSocket *socket)
    {
        ++connections;
        // Each connection gets its own buffer, owned by the lambda, so parts of a request that
        // come in several reads add up.
        auto buffer = std::make_shared<QByteArray>();
        // The socket is deleted once the client hangs up.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            *buffer += socket->readAll();
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            // Nothing is parsed until the whole head, up to the blank line, has arrived.
            if (headEnd < 0)
                return;
            Request request;
            // The head is split on LF alone; trimmed() then drops each line's CR.
            const QList<QByteArray> lines = buffer->left(headEnd).split('\n');
            request.line = lines.first().trimmed();
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
                // Content-Length is matched in any letter case, and the last one given wins.
                if (request.headers.last().first.compare("Content-Length", Qt::CaseInsensitive) == 0)
                    length = request.headers.last().second.toLongLong();
            }
            // Waits until the whole body of Content-Length bytes is here.
            if (buffer->size() < headEnd + 4 + length)
                return;
            request.body = buffer->mid(headEnd + 4, length);
            // The whole buffer is cleared, so any bytes after this request on the same connection
            // are dropped.
            buffer->clear();
            requests.append(request);
            // The hook runs after the request is recorded but before any reply, so a test can act
            // while the client is still waiting.
            if (onRequest)
                onRequest();
            if (!answering)
                return;
            // The target is the second word of the request line. "GET /moved HTTP/1.1" looks up
            // /moved, and any target without a route gets response.
            const Response reply = routes.value(request.line.split(' ').value(1), response);
            // The length counts the padding as well, so a page with padding declares its full
            // size.
            const QByteArray lengthHeader = reply.sendLength
                ? "Content-Length: " + QByteArray::number(reply.body.size() + reply.padding) + "\r\n"
                : QByteArray();
            // The reply always asks for the connection to close; reply.headers comes last among
            // the headers, then the blank line and the body.
            socket->write("HTTP/1.1 " + reply.status + "\r\nContent-Type: text/html\r\n" + lengthHeader
                          + "Connection: close\r\n" + reply.headers + "\r\n" + reply.body);
            // Runs with no padding too: then feed only closes the connection once the queued bytes
            // are written, which is how a reply without Content-Length ends its body.
            sendPadding(socket, reply.padding);
        });
    }

    void sendPadding(QTcpSocket *socket, qint64 padding)
    {
        // The count is shared by the copy of feed connected below and the one called right away.
        auto left = std::make_shared<qint64>(padding);
        const auto feed = [this, socket, left] {
            constexpr qint64 Piece = 64 * 1024;
            // At most four pieces, 256 KiB, are ever queued. More go only as bytesWritten reports
            // the client taking them, so a client that stops reading stops the padding.
            // hugePageIsNotReadToItsEnd measures this through paddingSent.
            while (*left > 0 && socket->bytesToWrite() < 4 * Piece) {
                const qint64 piece = std::min(Piece, *left);
                socket->write(QByteArray(piece, ' '));
                *left -= piece;
                paddingSent += piece;
            }
            // Hangs up only after every padding byte is queued; the close follows the bytes still
            // waiting to be written.
            if (*left == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        feed();
    }

    QTcpServer m_server;
};

class ScopedEnvironment
{
public:
    // Keeps the old value and whether the variable was set at all, so an empty value and an unset
    // variable are each restored as they were.
    ScopedEnvironment(const char *name, const QByteArray &value)
        : m_name(name), m_old(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must live until destruction; every caller here passes
    // a literal.
    const char *m_name;
    QByteArray m_old;
    bool m_wasSet;
};

// The version goes between the file markers and the announcement between the notice markers, in
// that order.
QString PageText(const QString &version, const QString &announcement)
{
    return QStringLiteral("<html><body>===文件头驾校首===") + version + QStringLiteral("===文件末驾校尾===<br>===公告头驾校首===")
         + announcement + QStringLiteral("===公告末驾校尾===</body></html>");
}

// A fresh run directory whose user settings and system-wide settings (XDG_CONFIG_DIRS) are its
// own, so that no settings file of the machine turns the start-up check off.
struct SettingsDirectories
{
    test::TestRunDirectory run;
    // run is declared first, so it exists before this member is built from its path.
    ScopedEnvironment systemWide{"XDG_CONFIG_DIRS", QFile::encodeName(run.filePath(QStringLiteral("system")))};

    // Writes the update settings file as an administrator would, by hand.
    [[nodiscard]] bool writeSettings(bool systemWideFile, const QByteArray &text)
    {
        // The system-wide file goes under the directory that XDG_CONFIG_DIRS names above.
        const QString directory = run.filePath(systemWideFile ? QStringLiteral("system/Vanteo") : QStringLiteral("config/Vanteo"));
        // The directory is made first; writeFile is given a name relative to the run directory.
        return QDir().mkpath(directory) && run.writeFile(QDir(run.path()).relativeFilePath(directory) + QStringLiteral("/设置.ini"), text);
    }
};

// An UpdateChecker pointed at a local server, with the website and the end of the program
// counted instead of done.
struct CheckSetup
{
    // Members are built in this order. The settings directories and the update address are in
    // place before the checker is built, and the server exists before its address is read.
    SettingsDirectories settings;
    PageServer server;
    ScopedEnvironment address{"VANTEO_UPDATE_URL", server.address().toUtf8()};
    MessageBox::Script messages;
    UpdateChecker checker;
    int websiteOpened = 0;
    int ended = 0;

    CheckSetup()
    {
        // Opening the website and ending the program only count here.
        checker.setOpenWebsite([this] { ++websiteOpened; });
        checker.setEndProgram([this] { ++ended; });
    }
};

// The project's version, as CMake gives it to the package.
const QString Current = QStringLiteral("V" VANTEO_VERSION);
// The menu check's reply when the page gives this very version; the announcement is added after
// it.
const QString UpToDate = QStringLiteral("您正在使用的是Vanteo ") + Current + QStringLiteral("版,已经是最新版本了.\r\n");
const QString Failed = QStringLiteral("检测失败,请重新检测");

QString Question(const QString &version, const QString &announcement)
{
    // Shown for any version that differs from Current, older or newer alike.
    return QStringLiteral("您使用的Vanteo ") + Current + QStringLiteral("版,最新版为") + version
         + QStringLiteral("版,软件需要下载更新.\r\n非最新版本会影响正常使用.是否需要到官方网站下载最新版本使用?\r\n") + announcement;
}

QString EndQuestion(const QString &announcement)
{
    // Shown when the page's version is 结束; the announcement follows the question.
    return QStringLiteral("更新网页说本版本已停止使用,要求关闭程序.\r\n现在关闭程序吗?选\u201c否\u201d程序照常运行.\r\n") + announcement;
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("automatic");
        // The scripted answers for the box. Where none is given, the box is expected to have only
        // Ok.
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<QString>("text"); // empty: no message at all
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("websiteOpened");
        QTest::addColumn<int>("ended");

        const QString note = QStringLiteral("  周末照常营业\r\n新增预约功能 ");
        const QString info = QStringLiteral("信息：");
        const QString ask = QStringLiteral("升级提示");
        const QList<Answer> none;
        const QList<Answer> no{Answer::No};
        const QList<Answer> yes{Answer::Yes};

        // The same version is reported only from the menu; the automatic check stays silent.
        QTest::newRow("same version from menu") << PageText(Current, note) << false << none
                                                << UpToDate + note << info << 0 << 0;
        QTest::newRow("same version automatic") << PageText(Current, note) << true << none << QString() << QString() << 0 << 0;
        QTest::newRow("older from menu, No") << PageText(QStringLiteral("V3.7"), note) << false << no
                                             << Question(QStringLiteral("V3.7"), note) << ask << 0 << 0;
        QTest::newRow("older automatic, Yes") << PageText(QStringLiteral("V3.7"), note) << true << yes
                                              << Question(QStringLiteral("V3.7"), note) << ask << 1 << 0;
        QTest::newRow("newer from menu, Yes") << PageText(QStringLiteral("V3.9"), note) << false << yes
                                              << Question(QStringLiteral("V3.9"), note) << ask << 1 << 0;
        QTest::newRow("newer automatic, No") << PageText(QStringLiteral("V3.9"), note) << true << no
                                             << Question(QStringLiteral("V3.9"), note) << ask << 0 << 0;
        // A space before the version is not trimmed, so " V…" differs from Current and the clerk
        // is asked.
        QTest::newRow("space before the version") << PageText(QStringLiteral(" ") + Current, QString()) << true << no
                                                  << Question(QStringLiteral(" ") + Current, QString()) << ask << 0 << 0;
        // Only the clerk's Yes ends the program.
        QTest::newRow("end from menu, No") << PageText(QStringLiteral("结束"), note) << false << no << EndQuestion(note) << ask << 0 << 0;
        QTest::newRow("end automatic, No") << PageText(QStringLiteral("结束"), note) << true << no << EndQuestion(note) << ask << 0 << 0;
        QTest::newRow("end automatic, Yes") << PageText(QStringLiteral("结束"), note) << true << yes << EndQuestion(note) << ask << 0 << 1;
        // A page without the markers is a failure from the menu and silence at start-up.
        QTest::newRow("no markers from menu") << QStringLiteral("<html>V3.9</html>") << false << none << Failed << info << 0 << 0;
        QTest::newRow("no markers automatic") << QStringLiteral("<html>V3.9</html>") << true << none << QString() << QString() << 0 << 0;
        // A closing marker that comes before any opening one does not count, so the check fails.
        QTest::newRow("closing marker only before the opening one")
            << QStringLiteral("===文件末驾校尾===V3.9===文件头驾校首===V3.9") << false << none << Failed << info << 0 << 0;
        // Only the first pair of file markers counts; the later V3.9 is ignored. With no notice
        // markers the announcement is empty and the version is still up to date.
        QTest::newRow("first sections count, announcement missing")
            << QStringLiteral("===文件头驾校首===") + Current + QStringLiteral("===文件末驾校尾======文件头驾校首===V3.9===文件末驾校尾===公告")
            << false << none << UpToDate << info << 0 << 0;
    }

    void outcomes()
    {
        QFETCH(QString, page);
        QFETCH(bool, automatic);
        QFETCH(QList<Answer>, answers);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(int, websiteOpened);
        QFETCH(int, ended);

        CheckSetup s;
        s.server.servePage(page);
        for (Answer answer : answers)
            s.messages.answer(answer);
        // check() returns only after the fetch and any message box, so the asserts below see its
        // whole outcome.
        s.checker.check(automatic ? UpdateChecker::Mode::Automatic : UpdateChecker::Mode::FromMenu);

        QCOMPARE(s.server.requests.size(), 1);
        QCOMPARE(s.messages.shown().size(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty()) {
            const MessageBox::Shown &box = s.messages.shown().first();
            QCOMPARE(box.text, text);
            QCOMPARE(box.title, title);
            QCOMPARE(box.icon, MessageBox::Icon::None);
            // The data pairs Ok with no scripted answer and Yes or No with one.
            QCOMPARE(box.buttons, answers.isEmpty() ? Buttons::Ok : Buttons::YesNo);
            // Enter on the order to end keeps the program running.
            if (text.startsWith(EndQuestion(QString())))
                QVERIFY(box.defaultAnswer == Answer::No);
        }
        // Every scripted answer was used.
        QCOMPARE(s.messages.pending(), 0);
        QCOMPARE(s.websiteOpened, websiteOpened);
        QCOMPARE(s.ended, ended);
    }

    // A No to the start-up question does not silence later checks: both menu checks report, the
    // second one failing because its page has no markers.
    void noToTheAutomaticQuestionLeavesTheMenuCheckReporting()
    {
        CheckSetup s;
        s.server.servePage(PageText(QStringLiteral("V3.9"), QString()));
        s.messages.answer(Answer::No);
        s.checker.check(UpdateChecker::Mode::Automatic);

        s.server.servePage(PageText(Current, QStringLiteral("公告")));
        s.checker.check(UpdateChecker::Mode::FromMenu);
        s.server.servePage(QStringLiteral("维护中"));
        s.checker.check(UpdateChecker::Mode::FromMenu);

        QCOMPARE(s.messages.shown().size(), 3);
        QCOMPARE(s.messages.shown()[1].text, UpToDate + QStringLiteral("公告"));
        QCOMPARE(s.messages.shown()[2].text, Failed);
    }

    void noNetworkEndsSilently_data()
    {
        QTest::addColumn<bool>("automatic");
        QTest::newRow("from menu") << false;
        QTest::newRow("automatic") << true;
    }

    void noNetworkEndsSilently()
    {
        QFETCH(bool, automatic);
        CheckSetup s;
        s.server.servePage(PageText(QStringLiteral("结束"), QString()));
        QString asked;
        // The network-down hook is given the update address; returning true makes the check send
        // nothing and show nothing, even for the order to end asked from the menu.
        s.checker.setNetworkDown([&asked](const QString &address) {
            asked = address;
            return true;
        });
        s.checker.check(automatic ? UpdateChecker::Mode::Automatic : UpdateChecker::Mode::FromMenu);
        QCOMPARE(asked, s.server.address());
        QCOMPARE(s.server.requests.size(), 0);
        QCOMPARE(s.messages.shown().size(), 0);
        QCOMPARE(s.ended, 0);
    }

    void loopbackNeedsNoNetwork()
    {
        // Loopback addresses, in any letter case, never count as having no network.
        QVERIFY(!SystemReportsNoNetwork(QStringLiteral("http://127.0.0.1:8080/u.htm")));
        QVERIFY(!SystemReportsNoNetwork(QStringLiteral("http://LOCALHOST/")));
    }

    // The page is read up to MaxFetchBytes; a longer one fails the check however it ends.
    void pageSizeLimit_data()
    {
        QTest::addColumn<bool>("sendLength");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("text");
        const QString upToDate = UpToDate + QStringLiteral("公告");
        // The markers come first and padding fills the rest, so a page of exactly the limit still
        // reads as up to date.
        QTest::newRow("the limit, with its length") << true << MaxFetchBytes << upToDate;
        QTest::newRow("one byte more, with its length") << true << MaxFetchBytes + 1 << Failed;
        QTest::newRow("the limit, without a length") << false << MaxFetchBytes << upToDate;
        QTest::newRow("one byte more, without a length") << false << MaxFetchBytes + 1 << Failed;
    }

    void pageSizeLimit()
    {
        QFETCH(bool, sendLength);
        QFETCH(qint64, size);
        CheckSetup s;
        s.server.servePage(PageText(Current, QStringLiteral("公告")));
        s.server.response.sendLength = sendLength;
        // The padding brings the whole body to exactly size bytes: for a page of N bytes, size - N
        // spaces follow it.
        s.server.response.padding = size - s.server.response.body.size();
        s.checker.check(UpdateChecker::Mode::FromMenu);

        QCOMPARE(s.server.requests.size(), 1);
        QCOMPARE(s.messages.shown().size(), 1);
        QTEST(s.messages.shown().first().text, "text");
    }

    // A page of 64 MiB is given up as soon as it passes the limit, not read to its end.
    void hugePageIsNotReadToItsEnd_data()
    {
        QTest::addColumn<bool>("sendLength");
        QTest::newRow("with its length") << true;
        QTest::newRow("without a length") << false;
    }

    void hugePageIsNotReadToItsEnd()
    {
        QFETCH(bool, sendLength);
        // 64 MiB of padding.
        constexpr qint64 Huge = qint64(64) << 20;
        CheckSetup s;
        s.server.servePage(PageText(Current, QStringLiteral("公告")));
        s.server.response.sendLength = sendLength;
        s.server.response.padding = Huge;
        s.checker.check(UpdateChecker::Mode::FromMenu);

        QCOMPARE(s.messages.shown().size(), 1);
        QCOMPARE(s.messages.shown().first().text, Failed);
        // The server sends only what the client reads, plus at most 256 KiB queued, so fewer bytes
        // than Huge prove the fetch stopped reading once it passed the limit.
        QVERIFY2(s.server.paddingSent < Huge, qPrintable(QString::number(s.server.paddingSent)));
    }

    // While one check waits for the page, another sends nothing; asked from the menu, it has
    // the waiting check report its outcome.
    void aCheckWhileOneWaitsStartsNoOther_data()
    {
        QTest::addColumn<bool>("firstAutomatic");
        QTest::addColumn<bool>("secondAutomatic");
        QTest::addColumn<bool>("reported");
        // reported is true when either check came from the menu; two start-up checks with the same
        // version stay silent.
        QTest::newRow("menu, then menu") << false << false << true;
        QTest::newRow("menu, then the start-up check") << false << true << true;
        QTest::newRow("start-up check, then menu") << true << false << true;
        QTest::newRow("start-up check twice") << true << true << false;
    }

    void aCheckWhileOneWaitsStartsNoOther()
    {
        QFETCH(bool, firstAutomatic);
        QFETCH(bool, secondAutomatic);
        QFETCH(bool, reported);
        const auto modeOf = [](bool automatic) { return automatic ? UpdateChecker::Mode::Automatic : UpdateChecker::Mode::FromMenu; };
        CheckSetup s;
        s.server.servePage(PageText(Current, QStringLiteral("公告")));
        int seen = 0;
        // The second check starts from inside the server's handling of the first request, while
        // the first check is still waiting; seen makes it happen only once.
        s.server.onRequest = [&] {
            if (seen++ == 0)
                s.checker.check(modeOf(secondAutomatic));
        };
        s.checker.check(modeOf(firstAutomatic));

        // The second check sent no request of its own.
        QCOMPARE(s.server.requests.size(), 1);
        QCOMPARE(s.messages.shown().size(), reported ? 1 : 0);
        if (reported)
            QCOMPARE(s.messages.shown().first().text, UpToDate + QStringLiteral("公告"));

        // With the hook cleared, a later menu check is not seen as waiting and sends a second
        // request.
        s.server.onRequest = nullptr;
        s.checker.check(UpdateChecker::Mode::FromMenu);  // the next check after it runs again
        QCOMPARE(s.server.requests.size(), 2);
    }

    void unansweredServerGivesUpWhileWindowsKeepWorking()
    {
        CheckSetup s;
        // The request is recorded but never answered, so only the 600 ms limit ends the wait.
        s.server.answering = false;
        ScopedEnvironment limit("VANTEO_UPDATE_TIMEOUT_MS", "600");

        bool returned = false;
        bool timerRanDuringWait = false;
        // This timer fires 50 ms in, which shows that windows keep getting events while the check
        // waits.
        QTimer::singleShot(50, [&] { timerRanDuringWait = !returned; });
        QElapsedTimer clock;
        clock.start();
        s.checker.check(UpdateChecker::Mode::FromMenu);
        returned = true;

        QVERIFY(timerRanDuringWait);
        // At least about the 600 ms limit, with a margin for timer precision, and well under the 5
        // s cap.
        QVERIFY2(clock.elapsed() >= 550 && clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(s.server.requests.size(), 1);
        QCOMPARE(s.messages.shown().size(), 1);
        QCOMPARE(s.messages.shown().first().text, Failed);
    }

    void timeLimitSettings()
    {
        // 90 s when neither the variable nor a set limit is given.
        QCOMPARE(FetchTimeLimit(), 90000ms);
        {
            ScopedEnvironment limit("VANTEO_UPDATE_TIMEOUT_MS", "1500");
            QCOMPARE(FetchTimeLimit(), 1500ms);
            // A limit set in code wins over the variable.
            SetFetchTimeLimit(250ms);
            QCOMPARE(FetchTimeLimit(), 250ms);
            // Setting 0 removes the limit set in code, and the variable counts again; it also
            // leaves no set limit behind for the tests that follow.
            SetFetchTimeLimit(0ms);
            QCOMPARE(FetchTimeLimit(), 1500ms);
        }
        ScopedEnvironment nonsense("VANTEO_UPDATE_TIMEOUT_MS", "soon");
        // A value that is not a number is ignored, and the default returns.
        QCOMPARE(FetchTimeLimit(), 90000ms);
    }

    void addressParts_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("path");
        // The host is lower-cased, the port defaults to 80 and the path to "/".
        QTest::newRow("no path, no port") << QStringLiteral("http://Www.Vanteo.Example") << true << QStringLiteral("www.vanteo.example") << 80 << QStringLiteral("/");
        QTest::newRow("port, no path") << QStringLiteral("http://host:8080") << true << QStringLiteral("host") << 8080 << QStringLiteral("/");
        // The scheme matches in any letter case, and the query stays part of the path.
        QTest::newRow("port and query") << QStringLiteral("HTTP://host:8080/a/b.asp?v=1") << true << QStringLiteral("host") << 8080 << QStringLiteral("/a/b.asp?v=1");
        // Only http is accepted. An address with no scheme, a port that is not a number or an
        // empty host is refused too.
        QTest::newRow("https") << QStringLiteral("https://host/") << false << QString() << 0 << QString();
        QTest::newRow("no scheme") << QStringLiteral("host/update.htm") << false << QString() << 0 << QString();
        QTest::newRow("port not a number") << QStringLiteral("http://host:web/") << false << QString() << 0 << QString();
        QTest::newRow("no host") << QStringLiteral("http://:8080/") << false << QString() << 0 << QString();
    }

    void addressParts()
    {
        QFETCH(QString, address);
        QFETCH(bool, valid);
        const std::optional<HttpAddress> parsed = ParseHttpAddress(address);
        QCOMPARE(parsed.has_value(), valid);
        if (!valid)
            return;
        QTEST(parsed->host, "host");
        QTEST(parsed->port, "port");
        QTEST(parsed->path, "path");
    }

    void requestLineAndHost_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("no path requests the root") << QString() << QByteArray("/");
        QTest::newRow("page") << QStringLiteral("/update.htm") << QByteArray("/update.htm");
        QTest::newRow("query kept") << QStringLiteral("/cgi/check.asp?v=3.8&p=1") << QByteArray("/cgi/check.asp?v=3.8&p=1");
    }

    void requestLineAndHost()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, target);
        PageServer server;
        server.response.body = "ok";
        // The random port proves that ":port" is where the connection goes.
        QCOMPARE(FetchUrl(server.address(path)).body, QByteArray("ok"));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].line, QByteArray("GET " + target + " HTTP/1.1"));
        // The Host header carries the port as well as the address.
        QCOMPARE(server.requests[0].values("Host"), QList<QByteArray>{"127.0.0.1:" + QByteArray::number(server.port())});
    }

    void requestHeaders_data()
    {
        QTest::addColumn<QString>("extraHeaders");
        QTest::addColumn<QList<QByteArray>>("expected"); // "Name: value", each sent exactly once
        const QByteArray accept = "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
                                  "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
        // Each default header goes exactly once, and Referer is the requested address itself.
        QTest::newRow("defaults") << QString()
                                  << QList<QByteArray>{"User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)", accept,
                                                       "Referer: <address>", "Accept-Language: zh-cn", "Cache-Control: no-cache"};
        // A header given in any letter case replaces the default of that name, while the others,
        // such as Accept-Language, stay; only the names listed are checked.
        QTest::newRow("given in another letter case win")
            << QStringLiteral("accept: text/html\r\nREFERER: http://elsewhere.example/\r\nX-Client: register\r\n")
            << QList<QByteArray>{"accept: text/html", "REFERER: http://elsewhere.example/", "X-Client: register",
                                 "Accept-Language: zh-cn"};
    }

    void requestHeaders()
    {
        QFETCH(QString, extraHeaders);
        QFETCH(QList<QByteArray>, expected);
        PageServer server;
        server.response.body = "ok";
        const QString address = server.address();
        FetchRequest request;
        request.address = address;
        request.extraHeaders = extraHeaders;
        QVERIFY(!FetchUrl(request).body.isEmpty());
        const PageServer::Request sent = server.requests.value(0);
        for (QByteArray line : expected) {
            line.replace("<address>", address.toUtf8());
            const qsizetype colon = line.indexOf(':');
            // mid(colon + 2) skips the colon and the one space after it.
            QCOMPARE(sent.values(line.left(colon)), QList<QByteArray>{line.mid(colon + 2)});
        }
    }

    void methods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QByteArray>("postData");
        QTest::addColumn<QByteArray>("sentLine"); // empty: nothing sent
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("empty is GET") << QString() << QByteArray() << QByteArray("GET /update.htm HTTP/1.1") << QByteArray();
        QTest::newRow("get in lower case") << QStringLiteral("get") << QByteArray() << QByteArray("GET /update.htm HTTP/1.1") << QByteArray();
        // POST sends the data as the body, with a form Content-Type and a matching Content-Length.
        QTest::newRow("post with data") << QStringLiteral("Post") << QByteArray("user=%E7%94%B2&v=3.8")
                                        << QByteArray("POST /update.htm HTTP/1.1") << QByteArray("application/x-www-form-urlencoded");
        // Any method but GET and POST is refused before anything is sent.
        QTest::newRow("put is refused") << QStringLiteral("PUT") << QByteArray("x") << QByteArray() << QByteArray();
    }

    void methods()
    {
        QFETCH(QString, method);
        QFETCH(QByteArray, postData);
        QFETCH(QByteArray, sentLine);
        QFETCH(QByteArray, contentType);
        PageServer server;
        server.response.body = "answer";
        FetchRequest request;
        request.address = server.address();
        request.method = method;
        request.postData = postData;
        const FetchResult result = FetchUrl(request);
        if (sentLine.isEmpty()) {
            QVERIFY(result.body.isEmpty());
            // Gives a stray connection time to arrive before the requests are counted.
            QTest::qWait(50);
            QCOMPARE(server.requests.size(), 0);
            return;
        }
        QCOMPARE(result.body, QByteArray("answer"));
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(server.requests[0].line, sentLine);
        QCOMPARE(server.requests[0].body, postData);
        // value(0) is empty when no Content-Type was sent, which matches the empty expectation for
        // GET.
        QCOMPARE(server.requests[0].values("Content-Type").value(0), contentType);
        if (!postData.isEmpty())
            QCOMPARE(server.requests[0].values("Content-Length"), QList<QByteArray>{QByteArray::number(postData.size())});
    }

    void cookiesGoBackToTheHostAndRawHeadersAreReturned()
    {
        PageServer server;
        server.response.headers = "Set-Cookie: sid=A1b2; path=/\r\nSet-Cookie: school=7\r\n";
        server.response.body = "first";
        // rawHeaders runs from the status line to the blank line.
        const FetchResult first = FetchUrl(server.address());
        QCOMPARE(first.body, QByteArray("first"));
        QVERIFY(first.rawHeaders.startsWith("HTTP/1.1 200 OK\r\n"));
        QVERIFY(first.rawHeaders.contains("\r\nSet-Cookie: sid=A1b2; path=/\r\n"));
        QVERIFY(first.rawHeaders.contains("\r\nSet-Cookie: school=7\r\n"));
        QVERIFY(first.rawHeaders.endsWith("\r\n\r\n"));

        server.response.headers.clear();
        QVERIFY(!FetchUrl(server.address(QStringLiteral("/other.htm"))).body.isEmpty());
        // The cookies from the first reply go back on a request for another path on the same host,
        // together in one Cookie header.
        const QList<QByteArray> cookies = server.requests.value(1).values("Cookie");
        QCOMPARE(cookies.size(), 1);
        QVERIFY2(cookies[0].contains("sid=A1b2") && cookies[0].contains("school=7"), cookies[0].constData());

        // With a header line of 1100 bytes the body is still returned, but rawHeaders comes back
        // empty.
        server.response.headers = "X-Padding: " + QByteArray(1100, 'p') + "\r\n";
        const FetchResult longHeaders = FetchUrl(server.address());
        QCOMPARE(longHeaders.body, QByteArray("first"));
        QVERIFY(longHeaders.rawHeaders.isEmpty());
    }

    void fetchOutcomes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("requests");
        // Error statuses give an empty body even though the error page holds an opening marker.
        QTest::newRow("not found") << QStringLiteral("/update.htm") << QByteArray("404 Not Found") << QByteArray() << QByteArray() << 1;
        QTest::newRow("server error") << QStringLiteral("/update.htm") << QByteArray("500 Internal Server Error") << QByteArray()
                                      << QByteArray() << 1;
        // The redirect to /update.htm on the same server is followed: two requests, and the
        // default page is returned.
        QTest::newRow("redirect within http followed") << QStringLiteral("/moved") << QByteArray("302 Found")
                                                      << QByteArray("Location: /update.htm\r\n") << QByteArray("page") << 2;
        QTest::newRow("redirect to https refused") << QStringLiteral("/secure") << QByteArray("302 Found")
                                                  << QByteArray("Location: https://127.0.0.1:<other>/update.htm\r\n") << QByteArray() << 1;
    }

    void fetchOutcomes()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, headers);
        QFETCH(QByteArray, body);
        QFETCH(int, requests);
        PageServer server;
        PageServer other;
        server.response.body = "page";
        // The https target points at the second server, so any attempt to follow it would show as
        // a connection there.
        headers.replace("<other>", QByteArray::number(other.port()));
        // The error body holds an opening marker, so an error page returned by mistake would look
        // like a page.
        server.routes.insert(path.toUtf8(), {status, headers, "error page with ===文件头驾校首==="});
        QCOMPARE(FetchUrl(server.address(path)).body, body);
        QCOMPARE(server.requests.size(), requests);
        // Gives a late connection to the other server time to register before it is counted.
        QTest::qWait(50);
        QCOMPARE(other.connections, 0);
    }

    void unreachableAddressesGiveNothing_data()
    {
        QTest::addColumn<QString>("address");
        quint16 closedPort = 0;
        {
            // The probe's port is freed when the block ends, so nothing listens on it afterwards.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            closedPort = probe.serverPort();
        }
        QTest::newRow("connection refused") << QStringLiteral("http://127.0.0.1:%1/update.htm").arg(closedPort);
        QTest::newRow("https") << QStringLiteral("https://127.0.0.1:%1/update.htm").arg(closedPort);
        QTest::newRow("bad port") << QStringLiteral("http://127.0.0.1:port/update.htm");
    }

    void unreachableAddressesGiveNothing()
    {
        QFETCH(QString, address);
        FetchRequest request;
        request.address = address;
        // Bounds the wait in case a connection is neither refused nor answered.
        request.timeLimit = 5000ms;
        const FetchResult result = FetchUrl(request);
        QVERIFY(result.body.isEmpty());
        QVERIFY(result.rawHeaders.isEmpty());
    }

    void mainWindowChecksOnTheFirstTickAndFromTheMenu()
    {
        SettingsDirectories settings;
        PageServer server;
        server.servePage(PageText(QStringLiteral("V3.9"), QString()));
        ScopedEnvironment address("VANTEO_UPDATE_URL", server.address().toUtf8());
        MessageBox::Script messages;
        MainWindow window;
        test::ScheduleLogin();
        QVERIFY(window.start());

        auto *timer = window.findChild<QTimer *>(QStringLiteral("时钟4"));
        QVERIFY(timer);
        messages.answer(Answer::No);
        // The timer named 时钟4 runs the start-up check; its interval is shortened so the first tick
        // comes at once.
        timer->setInterval(10);
        QTRY_COMPARE(messages.shown().size(), 1);
        QTest::qWait(200);
        QCOMPARE(server.requests.size(), 1);
        // After 200 ms more there is still one request, and the timer has stopped: the start-up
        // check runs once.
        QVERIFY(!timer->isActive());
        QCOMPARE(messages.shown()[0].text, Question(QStringLiteral("V3.9"), QString()));

        server.servePage(PageText(Current, QStringLiteral("公告")));
        // The menu's 升级 action checks again on request and reports the same version.
        window.findChild<QAction *>(QStringLiteral("&X.升级"))->trigger();
        QCOMPARE(server.requests.size(), 2);
        QCOMPARE(messages.shown().size(), 2);
        QCOMPARE(messages.shown()[1].text, UpToDate + QStringLiteral("公告"));
    }

    // The page's order to end closes nothing by itself: the clerk is asked, and typing not yet
    // saved on the record form is asked about too.
    void mainWindowEndsOnlyWhenTheClerkAgrees()
    {
        SettingsDirectories settings;
        PageServer server;
        server.servePage(PageText(QStringLiteral("结束"), QString()));
        ScopedEnvironment address("VANTEO_UPDATE_URL", server.address().toUtf8());
        MessageBox::Script messages;
        MainWindow window;
        test::ScheduleLogin();
        QVERIFY(window.start());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *check = window.findChild<QAction *>(QStringLiteral("&X.升级"));

        messages.answer(Answer::No);
        check->trigger();
        QCOMPARE(messages.shown().size(), 1);
        // The first No leaves the window open.
        QCOMPARE(messages.shown()[0].text, EndQuestion(QString()));
        QVERIFY(window.isVisible());

        // A trainee half typed in: Yes to the order, then No to dropping the typing.
        auto *addTrainee = window.findChild<QAction *>(QStringLiteral("&Z.新增信息"));
        QVERIFY(addTrainee);
        addTrainee->trigger();
        auto *name = window.findChild<QLineEdit *>(QStringLiteral("编辑框姓名"));
        QTest::keyClicks(name, QStringLiteral("Zhang"));
        // Yes to the order to end, then No to dropping the unsaved typing on the record form.
        messages.answer(Answer::Yes);
        messages.answer(Answer::No);
        check->trigger();
        QCOMPARE(messages.shown().size(), 3);
        // The question about the typing defaults to No, so Enter keeps it.
        QVERIFY(messages.shown()[2].defaultAnswer == Answer::No);
        QVERIFY(window.isVisible());
        // The window stays open and the typed name is untouched.
        QCOMPARE(name->text(), QStringLiteral("Zhang"));

        messages.answer(Answer::Yes);
        messages.answer(Answer::Yes);
        check->trigger();
        QCOMPARE(messages.shown().size(), 5);
        QCOMPARE(server.requests.size(), 3);
        // Yes to both ends the program: the window is hidden, and so is the tray icon. Three
        // checks sent three requests.
        QVERIFY(!window.isVisible());
        const auto *tray = window.findChild<QSystemTrayIcon *>();
        QVERIFY(tray && !tray->isVisible());
    }

    // The start-up check is off when the user's or a system-wide settings file says so; the
    // menu's check still runs.
    void startUpCheckCanBeTurnedOff_data()
    {
        QTest::addColumn<QByteArray>("userFile");
        QTest::addColumn<QByteArray>("systemFile");
        QTest::addColumn<bool>("checks");
        const QByteArray off = "[更新检查]\n启用=false\n";
        const QByteArray on = "[更新检查]\n启用=true\n";
        QTest::newRow("no settings") << QByteArray() << QByteArray() << true;
        QTest::newRow("off for the user") << off << QByteArray() << false;
        // A system-wide off turns the check off even where the user's file says on.
        QTest::newRow("off system-wide") << QByteArray() << off << false;
        QTest::newRow("off system-wide, on for the user") << on << off << false;
        // 0 counts as off.
        QTest::newRow("0 for the user") << QByteArray("[更新检查]\n启用=0\n") << QByteArray() << false;
        QTest::newRow("on for the user") << on << QByteArray() << true;
        // A file with only another key leaves the check on.
        QTest::newRow("another key") << QByteArray("[更新检查]\n间隔=7\n") << QByteArray() << true;
    }

    void startUpCheckCanBeTurnedOff()
    {
        QFETCH(QByteArray, userFile);
        QFETCH(QByteArray, systemFile);
        QFETCH(bool, checks);
        CheckSetup s;
        if (!userFile.isEmpty())
            QVERIFY(s.settings.writeSettings(false, userFile));
        if (!systemFile.isEmpty())
            QVERIFY(s.settings.writeSettings(true, systemFile));
        s.server.servePage(PageText(QStringLiteral("V3.9"), QString()));
        // An answer is scripted only where a box is expected.
        if (checks)
            s.messages.answer(Answer::No);
        s.checker.check(UpdateChecker::Mode::Automatic);
        QCOMPARE(s.server.requests.size(), checks ? 1 : 0);
        QCOMPARE(s.messages.shown().size(), checks ? 1 : 0);

        // The menu check runs whatever the files say.
        s.messages.answer(Answer::No);
        s.checker.check(UpdateChecker::Mode::FromMenu);
        QCOMPARE(s.server.requests.size(), checks ? 2 : 1);
        QCOMPARE(s.messages.shown().last().text, Question(QStringLiteral("V3.9"), QString()));
    }
};

QTEST_MAIN(TestUpdateCheck)
#include "test_update_check.moc"
