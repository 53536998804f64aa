#pragma once

#include <QList>
#include <QString>
#include <utility>

namespace vanteo {

// Where a register lives: a register file, or an intake (one register) in a school's database on
// a PostgreSQL server, written as a libpq connection URI with the intake as a query parameter:
// postgresql://[user@]host[:port]/database?intake=NAME[&sslmode=…]. Passwords never appear in
// the address: libpq finds them in ~/.pgpass, PGPASSWORD or a service file.
class RegisterAddress
{
public:
    RegisterAddress() = default;
    // A file path, or a server address when text starts with postgresql:// or postgres://.
    // A server address that cannot be used leaves isValid() false and error() saying why.
    static RegisterAddress parse(const QString &text);
    static RegisterAddress file(const QString &path);
    // The intake named on the server that serverText (a URI without intake) addresses.
    static RegisterAddress intake(const QString &serverText, const QString &intakeName);

    static bool looksLikeServer(const QString &text);
    // A name that may serve as an intake: 1–63 bytes of UTF-8, no control characters, not one
    // of the server's own schema names.
    static bool isUsableIntakeName(const QString &name);

    bool isValid() const { return m_error.isEmpty() && (!m_filePath.isEmpty() || !m_server.isEmpty()); }
    QString error() const { return m_error; }
    bool isServer() const { return !m_server.isEmpty(); }
    QString filePath() const { return m_filePath; }
    // The server part: the URI without the intake parameter.
    QString server() const { return m_server; }
    QString intake() const { return m_intake; }
    // The address as the command line writes it.
    QString text() const;
    // How a clerk sees the register: the file's name without .mdb, or "NAME（服务器 host/database）".
    QString displayName() const;
    // The server's name for a clerk: host (or socket directory) and database.
    QString serverDisplayName() const;

    // The libpq keywords and values of the server part (host, port, dbname, user and the other
    // query parameters), for the driver.
    QList<std::pair<QString, QString>> connectionParameters() const;

private:
    QString m_filePath;
    QString m_server;
    QString m_intake;
    QString m_error;
};

} // namespace vanteo
