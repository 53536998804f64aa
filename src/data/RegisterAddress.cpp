#include "data/RegisterAddress.h"

#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace vanteo {

namespace {

// parse takes this query key out of the server text; withIntake puts it back.
const QString IntakeParameter = QStringLiteral("intake");

// libpq parameters a school may put beside the intake. Anything else (a password above all) is
// refused rather than passed on.
bool isAllowedParameter(const QString &key)
{
    static const QStringList allowed = {
        QStringLiteral("host"), QStringLiteral("port"), QStringLiteral("dbname"), QStringLiteral("user"),
        QStringLiteral("sslmode"), QStringLiteral("sslrootcert"), QStringLiteral("sslcert"), QStringLiteral("sslkey"),
        QStringLiteral("service"), QStringLiteral("connect_timeout"), QStringLiteral("application_name"),
        QStringLiteral("target_session_attrs"), QStringLiteral("gssencmode"), QStringLiteral("passfile"),
    };
    // Matching is exact and case-sensitive, so "Host" is refused.
    return allowed.contains(key);
}

QString withIntake(const QString &serverText, const QString &intakeName)
{
    QUrl url(serverText, QUrl::StrictMode);
    QUrlQuery query(url);
    // Any intake already present is removed first, so the text holds exactly one: "...?intake=a"
    // with "b" gives "...?intake=b".
    query.removeAllQueryItems(IntakeParameter);
    query.addQueryItem(IntakeParameter, intakeName);
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

} // namespace

bool RegisterAddress::looksLikeServer(const QString &text)
{
    return text.startsWith(QStringLiteral("postgresql://"), Qt::CaseInsensitive)
        || text.startsWith(QStringLiteral("postgres://"), Qt::CaseInsensitive);
}

bool RegisterAddress::isUsableIntakeName(const QString &name)
{
    // The name is refused when it is over PostgreSQL's 63-byte identifier limit in UTF-8, or has
    // leading or trailing white space.
    if (name.isEmpty() || name.toUtf8().size() > 63 || name.trimmed() != name)
        return false;
    for (const QChar c : name) {
        // Control and format characters are invisible, so two names could look the same.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    }
    const QString lower = name.toLower();
    // Refuses names starting with pg_, and the existing public and information_schema schemas, in
    // any case: "PUBLIC" is refused too.
    return !lower.startsWith(QStringLiteral("pg_")) && lower != u"public" && lower != u"information_schema";
}

RegisterAddress RegisterAddress::file(const QString &path)
{
    RegisterAddress address;
    address.m_filePath = path;
    return address;
}

RegisterAddress RegisterAddress::intake(const QString &serverText, const QString &intakeName)
{
    // Going through text gives an intake made here the same checks as one typed in an address.
    return parse(withIntake(serverText, intakeName));
}

RegisterAddress RegisterAddress::parse(const QString &text)
{
    if (!looksLikeServer(text))
        return file(text);
    RegisterAddress address;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.path().size() <= 1) {
        // Not repeated back: a mistyped address may hold a password.
        address.m_error = QStringLiteral("服务器地址写法不对，应为 postgresql://用户@主机:端口/数据库?intake=年级");
        return address;
    }
    if (!url.password().isEmpty()) {
        address.m_error = QStringLiteral("服务器地址里不能写口令：口令请放在 ~/.pgpass 或 PGPASSWORD 里");
        return address;
    }
    const QUrlQuery query(url);
    QUrlQuery rest;
    // An intake given twice keeps the last value, and the first refused parameter ends parsing
    // with an error.
    for (const auto &[key, value] : query.queryItems(QUrl::FullyDecoded)) {
        if (key == IntakeParameter) {
            address.m_intake = value;
        } else if (!isAllowedParameter(key) || value.contains(u';')) {
            // The driver joins parameters with ';', so a value must not hold one.
            address.m_error = QStringLiteral("服务器地址里的参数「%1」不能用").arg(key);
            return address;
        } else {
            rest.addQueryItem(key, value);
        }
    }
    // An empty intake passes: such an address names the server itself, which
    // PostgresEngine::prepare accepts.
    if (!address.m_intake.isEmpty() && !isUsableIntakeName(address.m_intake)) {
        address.m_error = QStringLiteral("「%1」不能作为年级的名称").arg(address.m_intake);
        return address;
    }
    QUrl server = url;
    // The stored server text keeps user, host, port and path, plus only the allowed parameters,
    // never the intake.
    server.setQuery(rest);
    address.m_server = server.toString(QUrl::FullyEncoded);
    return address;
}

QString RegisterAddress::text() const
{
    if (!isServer())
        return m_filePath;
    return m_intake.isEmpty() ? m_server : withIntake(m_server, m_intake);
}

QString RegisterAddress::serverDisplayName() const
{
    const QUrl url(m_server, QUrl::StrictMode);
    QString host = url.host(QUrl::FullyDecoded);
    // A host given as a query parameter names the server when the URL's host part is empty.
    if (host.isEmpty())
        host = QUrlQuery(url).queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded);
    if (host.isEmpty())
        host = QStringLiteral("本机");
    return host + url.path(QUrl::FullyDecoded);
}

QString RegisterAddress::displayName() const
{
    // completeBaseName drops only the last suffix: "class.a.mdb" gives "class.a".
    if (!isServer())
        return QFileInfo(m_filePath).completeBaseName();
    return QStringLiteral("%1（服务器 %2）").arg(m_intake, serverDisplayName());
}

QList<std::pair<QString, QString>> RegisterAddress::connectionParameters() const
{
    QList<std::pair<QString, QString>> parameters;
    const QUrl url(m_server, QUrl::StrictMode);
    // A socket directory can stand in the host part, percent-encoded.
    if (!url.host().isEmpty())
        parameters.append({QStringLiteral("host"), url.host(QUrl::FullyDecoded)});
    // port() is -1 when the URL has none, so no port parameter is added.
    if (url.port() > 0)
        parameters.append({QStringLiteral("port"), QString::number(url.port())});
    // dbname is always given, as the path without its leading slash.
    parameters.append({QStringLiteral("dbname"), url.path(QUrl::FullyDecoded).mid(1)});
    if (!url.userName().isEmpty())
        parameters.append({QStringLiteral("user"), url.userName(QUrl::FullyDecoded)});
    // Query parameters follow the URL's own parts; PostgresEngine::configure applies them in
    // order, so a host or port from the query is set last.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        parameters.append({key, value});
    return parameters;
}

} // namespace vanteo
