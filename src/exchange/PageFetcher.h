#pragma once

// A plain HTTP fetch that waits for its answer while the program's windows keep working.

#include <QByteArray>
#include <QString>

#include <chrono>
#include <optional>

namespace vanteo {

// Where an "http://host[:port][/path]" address leads. The host is lower case; the path is
// everything from the first "/" after the host ("/" when there is none), query included.
struct HttpAddress
{
    QString host;
    int port = 80;
    QString path;
};

// Nothing for an address that is not plain http or whose port is not a number from 1 to 65535.
std::optional<HttpAddress> ParseHttpAddress(const QString &address);

struct FetchRequest
{
    QString address;
    // Empty or "GET" (any case) fetches; "POST" sends postData. Any other method fails.
    QString method;
    // "host:port" of an HTTP proxy; empty connects directly.
    QString proxy;
    // Given to the server when it asks for credentials.
    QString userName;
    QString password;
    // "Name: value" lines ending in "\r\n". A name given here replaces the default header of the
    // same name (in any letter case).
    QString extraHeaders;
    QByteArray postData;
    // Zero: FetchTimeLimit().
    std::chrono::milliseconds timeLimit{0};
};

// The most a fetch reads of an answer's body. A longer answer, by its Content-Length or by the
// bytes as they arrive, is abandoned there and the fetch fails: a page of gigabytes never
// reaches memory.
inline constexpr qint64 MaxFetchBytes = qint64(1) << 20;

struct FetchResult
{
    // Empty on any failure: no connection, an HTTP error status, the time limit, a refused
    // redirect, an unsupported method or an answer longer than MaxFetchBytes.
    QByteArray body;
    // The status line and the header lines, each ending in "\r\n", ended by an empty line; empty
    // when they would take more than 1024 bytes.
    QByteArray rawHeaders;
};

// The limit a request without its own gets: the value set here when set, otherwise the
// environment variable VANTEO_UPDATE_TIMEOUT_MS, otherwise 90 seconds.
std::chrono::milliseconds FetchTimeLimit();
// Zero goes back to the environment variable or the 90 seconds.
void SetFetchTimeLimit(std::chrono::milliseconds limit);

// Sends the request and waits in a local event loop, so windows repaint and menus work while
// it waits. Cookies the servers set are kept for the rest of the program's run and sent back.
FetchResult FetchUrl(const FetchRequest &request);
// A GET of address with everything else left to the defaults.
FetchResult FetchUrl(const QString &address);

// True only when the system says it has no network at all. A loopback host never needs one,
// and where the system cannot tell, the fetch itself decides.
bool SystemReportsNoNetwork(const QString &address);

} // namespace vanteo
