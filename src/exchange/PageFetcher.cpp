/*
 * Performs one blocking HTTP GET or POST over plain http. The address is parsed, a request with
 * old-browser headers is built, and a local event loop runs until the reply finishes or the time
 * limit passes. The body is taken as it arrives and capped at MaxFetchBytes. On a 2xx answer the
 * result carries the body and rebuilt raw headers; every other outcome gives an empty FetchResult.
 * Fetches share one cookie jar for the life of the program and the time limit set by
 * SetFetchTimeLimit.
 */
#include "exchange/PageFetcher.h"

#include <QAuthenticator>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHostAddress>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkInformation>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace vanteo {

namespace {

using namespace std::chrono_literals;

// Ninety seconds, used when neither the request, SetFetchTimeLimit nor the environment gives a
// limit.
constexpr auto DefaultTimeLimit = 90000ms;
// RawHeaders returns nothing when the rebuilt headers exceed this size.
constexpr qsizetype MaxRawHeaderBytes = 1024;

// Some update servers only answer what looks like an old desktop browser.
constexpr char UserAgent[] = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
constexpr char DefaultAccept[] = "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
                                 "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

// Zero means unset, so FetchTimeLimit falls back to the environment.
std::chrono::milliseconds g_timeLimit{0};

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

// Splits on line feeds, and trimmed drops a trailing CR, so "Accept: text/html\r" gives ("Accept",
// "text/html"). Lines without a colon, or starting with one, are skipped.
HeaderList ParseHeaderLines(const QString &text)
{
    HeaderList headers;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        headers.append({line.left(colon).trimmed().toLatin1(), line.mid(colon + 1).trimmed().toUtf8()});
    }
    return headers;
}

// Matching ignores case, so a caller's "accept" header keeps the default Accept out.
bool HasHeader(const HeaderList &headers, QByteArrayView name)
{
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// One jar for the whole run, so a session cookie set by one fetch goes with the next.
QNetworkCookieJar *ProgramCookieJar()
{
    // The QPointer becomes null if the jar is deleted, and a new jar is then made.
    static QPointer<QNetworkCookieJar> jar;
    if (!jar)
        jar = new QNetworkCookieJar(QCoreApplication::instance());
    return jar;
}

// "host:8080" gives that host and port 8080. A string without a numeric part after its last colon
// becomes the host as a whole, with port 80. An empty string means a direct connection.
QNetworkProxy ProxyFor(const QString &proxy)
{
    if (proxy.isEmpty())
        return QNetworkProxy::NoProxy;
    const qsizetype colon = proxy.lastIndexOf(QLatin1Char(':'));
    bool numeric = false;
    const int port = colon > 0 ? proxy.mid(colon + 1).toInt(&numeric) : 0;
    return QNetworkProxy(QNetworkProxy::HttpProxy, numeric ? proxy.left(colon) : proxy, numeric ? quint16(port) : 80);
}

// Rebuilds a header block from the status code, the reason phrase and the header pairs; the status
// line always says HTTP/1.1.
QByteArray RawHeaders(const QNetworkReply &reply)
{
    QByteArray raw = "HTTP/1.1 " + reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toByteArray() + ' '
                   + reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray() + "\r\n";
    for (const auto &[name, value] : reply.rawHeaderPairs()) {
        // Qt joins repeated headers; Set-Cookie ones with a line feed.
        for (const QByteArray &part : value.split('\n'))
            raw += name + ": " + part + "\r\n";
    }
    raw += "\r\n";
    return raw.size() > MaxRawHeaderBytes ? QByteArray() : raw;
}

} // namespace

std::optional<HttpAddress> ParseHttpAddress(const QString &address)
{
    static const QString scheme = QStringLiteral("http://");
    if (!address.startsWith(scheme, Qt::CaseInsensitive))
        return std::nullopt;
    const QString rest = address.mid(scheme.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    QString hostPart = slash < 0 ? rest : rest.left(slash);

    HttpAddress result;
    result.path = slash < 0 ? QStringLiteral("/") : rest.mid(slash);
    const qsizetype colon = hostPart.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        bool numeric = false;
        result.port = hostPart.mid(colon + 1).toInt(&numeric);
        if (!numeric || result.port < 1 || result.port > 65535)
            return std::nullopt;
        hostPart.truncate(colon);
    }
    result.host = hostPart.toLower();
    if (result.host.isEmpty())
        return std::nullopt;
    return result;
}

// The order of precedence is SetFetchTimeLimit, then the environment variable, then the default.
// An environment value that is not a positive number is ignored.
std::chrono::milliseconds FetchTimeLimit()
{
    if (g_timeLimit > 0ms)
        return g_timeLimit;
    bool numeric = false;
    const qint64 fromEnvironment = qEnvironmentVariable("VANTEO_UPDATE_TIMEOUT_MS").toLongLong(&numeric);
    if (numeric && fromEnvironment > 0)
        return std::chrono::milliseconds(fromEnvironment);
    return DefaultTimeLimit;
}

void SetFetchTimeLimit(std::chrono::milliseconds limit)
{
    g_timeLimit = limit;
}

FetchResult FetchUrl(const FetchRequest &request)
{
    const std::optional<HttpAddress> address = ParseHttpAddress(request.address);
    if (!address)
        return {};
    // An empty method means GET; any method other than GET or POST fetches nothing.
    const QString method = request.method.toUpper();
    const bool post = method == QLatin1String("POST");
    if (!method.isEmpty() && method != QLatin1String("GET") && !post)
        return {};

    QUrl target;
    target.setScheme(QStringLiteral("http"));
    target.setHost(address->host);
    target.setPort(address->port);
    QString path = address->path;
    // The fragment is cut before the query is split off, so "/p?a=1#x" gives path "/p" and query
    // "a=1".
    if (const qsizetype fragment = path.indexOf(QLatin1Char('#')); fragment >= 0)
        path.truncate(fragment);
    const qsizetype question = path.indexOf(QLatin1Char('?'));
    if (question >= 0) {
        target.setQuery(path.mid(question + 1), QUrl::TolerantMode);
        path.truncate(question);
    }
    target.setPath(path, QUrl::TolerantMode);
    if (!target.isValid())
        return {};

    QNetworkRequest http(target);
    http.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UserAgent));
    // Always ask the server: a cached page could hide a new version. This also sends
    // "Cache-Control: no-cache" and "Pragma: no-cache" to caches on the way.
    http.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    http.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Each redirect waits for redirectAllowed, which the handler below emits only for http
    // targets.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);

    HeaderList headers = ParseHeaderLines(request.extraHeaders);
    const auto addUnlessGiven = [&headers](QByteArray name, QByteArray value) {
        if (!HasHeader(headers, name))
            headers.append({std::move(name), std::move(value)});
    };
    // Defaults are added after the caller's headers and only where the caller gave none.
    addUnlessGiven("Accept", DefaultAccept);
    addUnlessGiven("Referer", request.address.toUtf8());
    addUnlessGiven("Accept-Language", "zh-cn");
    // Content-Type is set only for a POST that carries data.
    if (post && !request.postData.isEmpty())
        addUnlessGiven("Content-Type", "application/x-www-form-urlencoded");
    for (const auto &[name, value] : headers)
        http.setRawHeader(name, value);

    // The manager lives only for this call, while the jar is kept beyond it.
    QNetworkAccessManager manager;
    manager.setProxy(ProxyFor(request.proxy));
    QNetworkCookieJar *jar = ProgramCookieJar();
    manager.setCookieJar(jar);
    // The manager adopts the jar; give it back so it outlives this fetch.
    jar->setParent(QCoreApplication::instance());

    bool credentialsGiven = false;
    QObject::connect(&manager, &QNetworkAccessManager::authenticationRequired, &manager,
                     [&](QNetworkReply *, QAuthenticator *authenticator) {
                         // Offered once: a second challenge means they were refused.
                         if (request.userName.isEmpty() || credentialsGiven)
                             return;
                         credentialsGiven = true;
                         authenticator->setUser(request.userName);
                         authenticator->setPassword(request.password);
                     });

    // reply is declared after manager, so it is deleted first when the function returns.
    std::unique_ptr<QNetworkReply> reply(post ? manager.post(http, request.postData) : manager.get(http));
    // A redirect to any other scheme aborts the reply, which then ends with an error and an empty
    // result.
    QObject::connect(reply.get(), &QNetworkReply::redirected, reply.get(), [r = reply.get()](const QUrl &to) {
        if (to.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0)
            emit r->redirectAllowed();
        else
            r->abort();
    });

    // The body is taken as it arrives, so a page past the limit is dropped before it fills memory.
    QByteArray body;
    bool tooLong = false;
    // Aborts once when a size, either the announced Content-Length or the bytes received, exceeds
    // MaxFetchBytes.
    const auto giveUpPastLimit = [&tooLong, r = reply.get()](qint64 size) {
        if (size <= MaxFetchBytes || tooLong)
            return;
        tooLong = true;
        r->abort();
    };
    const auto takeArrived = [&body, &giveUpPastLimit, r = reply.get()] {
        // Reads at most one byte past the cap, so a body that goes over reaches exactly
        // MaxFetchBytes + 1 and triggers the abort.
        body += r->read(MaxFetchBytes + 1 - body.size());
        giveUpPastLimit(body.size());
    };
    // Both watchers use locals of this function: they are cut before the reply goes.
    const QMetaObject::Connection lengthWatch =
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&giveUpPastLimit, r = reply.get()] {
            const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                giveUpPastLimit(length.toLongLong());
        });
    const QMetaObject::Connection bytesWatch = QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), takeArrived);

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // Quits on the time limit or on finishing, whichever comes first.
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A positive limit in the request overrides FetchTimeLimit.
    limit.start(request.timeLimit > 0ms ? request.timeLimit : FetchTimeLimit());
    // A reply that has already finished emits no further finished signal, so the loop would
    // otherwise wait for the timer.
    if (!reply->isFinished())
        loop.exec();
    QObject::disconnect(lengthWatch);
    QObject::disconnect(bytesWatch);

    if (!reply->isFinished()) {
        // Out of time, or the program is ending and left every event loop.
        reply->abort();
        return {};
    }
    // Picks up bytes that arrived after the last readyRead; this is skipped once the size limit
    // has aborted the reply.
    if (!tooLong)
        takeArrived();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A network error, an aborted redirect, an oversized body or a status outside 200 to 299 all
    // give an empty result.
    if (tooLong || reply->error() != QNetworkReply::NoError || status < 200 || status > 299)
        return {};
    FetchResult result;
    result.rawHeaders = RawHeaders(*reply);
    result.body = std::move(body);
    return result;
}

// A plain GET with every other request setting left at its default.
FetchResult FetchUrl(const QString &address)
{
    FetchRequest request;
    request.address = address;
    return FetchUrl(request);
}

// Returns true only when a backend supports reachability and reports Disconnected. A loopback or
// localhost http address always answers false, and so does any address when no backend loads.
bool SystemReportsNoNetwork(const QString &address)
{
    if (const std::optional<HttpAddress> http = ParseHttpAddress(address)) {
        if (http->host == QLatin1String("localhost") || QHostAddress(http->host).isLoopback())
            return false;
    }
    if (!QNetworkInformation::instance() && !QNetworkInformation::loadDefaultBackend())
        return false;
    const QNetworkInformation *info = QNetworkInformation::instance();
    return info && info->supports(QNetworkInformation::Feature::Reachability)
        && info->reachability() == QNetworkInformation::Reachability::Disconnected;
}

} // namespace vanteo
