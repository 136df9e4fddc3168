/*
 * Turns the database setting into a DatabaseAddress and back into text for messages. A URL passes
 * a chain of checks, each ending in an exception, so an address is returned only when all have
 * passed. The password check runs on the raw text before any parsing, because later messages may
 * quote parts of the input.
 */
#include "database.address.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <stdexcept>

namespace {

const char *const form = "--database wants postgresql://USER@HOST:PORT/NAME";

// USER:PASSWORD@ in the authority, read from the raw text so that it is
// found even where the rest does not parse.
bool holdsPassword(const QString &text)
{
    const auto start = text.indexOf(QLatin1String("://"));
    const QString rest = start < 0 ? text : text.mid(start + 3);
    const QString authority = rest.section(QLatin1Char('/'), 0, 0);
    const auto at = authority.lastIndexOf(QLatin1Char('@'));
    return at > 0 && authority.left(at).contains(QLatin1Char(':'));
}

// Never returns, so the checks below need no else branch.
[[noreturn]] void refuse(const std::string &reason)
{
    throw std::invalid_argument(std::string(form) + ": " + reason);
}

} // namespace

DatabaseAddress DatabaseAddress::sqliteFile(const QString &filePath)
{
    DatabaseAddress address;
    address.filePath = filePath;
    return address;
}

DatabaseAddress DatabaseAddress::fromUrl(const QString &text)
{
    // Checked first, so no message below ever repeats a password.
    if (holdsPassword(text))
        throw std::invalid_argument("--database must not hold a password, since every local user can read a command "
                                    "line; give it in the environment variable KARDIA_DATABASE_PASSWORD");
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    // Qt's reason quotes the whole text, which a mistyped password could be in.
    if (!url.isValid())
        refuse(url.errorString().section(QLatin1String("; source was"), 0, 0).toStdString());
    // Both spellings of the scheme are accepted, though display() writes only the longer one.
    if (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))
        refuse("only PostgreSQL is supported (without --database the server keeps an SQLite file in --data)");

    DatabaseAddress address;
    address.engine = Engine::Postgresql;
    address.user = url.userName();
    address.host = url.host();
    // Drops the leading slash: "/kardia" becomes "kardia", and a missing path gives an empty name,
    // refused below.
    address.name = url.path().mid(1);
    if (address.user.isEmpty())
        refuse("the user is missing");
    if (address.host.isEmpty())
        refuse("the host is missing");
    if (address.name.isEmpty() || address.name.contains(QLatin1Char('/')) || !url.path().startsWith(QLatin1Char('/')))
        refuse("the database name is missing or holds a \"/\"");
    if (url.port() == 0)
        refuse("port 0 is no database port");
    // QUrl reports -1 when no port is given, which leaves the default 5432 in place.
    if (url.port() > 0)
        address.port = quint16(url.port());
    if (url.hasFragment())
        refuse("a fragment (#…) means nothing here");

    // Only the TLS mode may be chosen here; other libpq settings stay out.
    static const QStringList sslModes = {QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                                         QStringLiteral("require"), QStringLiteral("verify-ca"),
                                         QStringLiteral("verify-full")};
    // If sslmode is given twice, both values are checked and the last one counts.
    for (const auto &[key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded)) {
        if (key != QLatin1String("sslmode"))
            refuse("the only setting it takes is ?sslmode=MODE, not " + key.toStdString());
        if (!sslModes.contains(value))
            refuse("sslmode is one of " + sslModes.join(QStringLiteral(", ")).toStdString());
        address.sslMode = value;
    }
    return address;
}

QString DatabaseAddress::display() const
{
    if (engine == Engine::Sqlite)
        return filePath;
    QUrl url;
    url.setScheme(QStringLiteral("postgresql"));
    url.setUserName(user);
    url.setHost(host);
    url.setPort(port);
    url.setPath(QLatin1Char('/') + name);
    if (!sslMode.isEmpty())
        url.setQuery(QStringLiteral("sslmode=") + sslMode);
    return url.toString();
}
