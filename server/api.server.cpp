/*
 * Answers the HTTP API. A static table pairs methods and paths with member functions, and addRoute
 * wraps each in answer(), which checks the body's size and turns exceptions into error answers.
 * Handlers that take a User run only after signedInUser has resolved the session cookie, from the
 * session cache or else the database. Handlers that open a Transaction commit it before they build
 * the answer, so an exception on the way leaves without a commit. The constructor seeds the
 * library and registers the routes; listen() comes after it. Tag and item lists are cached until
 * the library's version changes.
 */
#include "api.server.h"

#include "account.removal.h"
#include "bible.versions.h"
#include "error.answer.h"
#include "listener.h"
#include "http.error.h"
#include "item.copy.h"
#include "item.draft.h"
#include "passage.reference.h"
#include "json.request.h"
#include "mailer.h"
#include "seed.loader.h"
#include "server.log.h"
#include "wire.json.h"

#include <QDateTime>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <limits>

namespace {

using Method = QHttpServerRequest::Method;
using Status = QHttpServerResponder::StatusCode;

// The application keeps the cookie whose name begins with "token".
const QByteArray sessionCookieName = QByteArrayLiteral("token");

// Whole seconds. The sign-in service and its limits take this function as their clock, and session
// expiry is compared in the same unit; practice times are in milliseconds instead.
qint64 now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// The first cookie of that name wins. For "a=1; token=xyz" the second pair is " token=xyz": its
// '=' is at 6, the name is trimmed to "token" and the value is "xyz". Without a match the result
// is empty, which userForSession takes as no session.
QByteArray cookieValue(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &pair : request.value(QByteArrayLiteral("cookie")).split(';')) {
        const auto equals = pair.indexOf('=');
        if (equals > 0 && pair.left(equals).trimmed() == name)
            return pair.mid(equals + 1).trimmed();
    }
    return {};
}

// Answers are per user and change with every write: never cache them.
void withCommonHeaders(QHttpServerResponse &response)
{
    response.setHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
    // Browsers must take the declared type and not guess another from the body.
    response.setHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
}

QHttpServerResponse text(const QString &body, Status status)
{
    return {QByteArrayLiteral("text/plain; charset=utf-8"), body.toUtf8(), status};
}

QHttpServerResponse json(const QByteArray &body)
{
    return {QByteArrayLiteral("application/json"), body};
}

// A query value decoded as a form would be: clients differ in whether a
// blank travels as "%20" or "+", and no reference holds a real "+".
QString queryValue(const QHttpServerRequest &request, const QByteArray &name)
{
    // The query is split while still encoded, so a "%26" inside a value does not end it.
    for (const auto &pair : request.url().query(QUrl::FullyEncoded).toLatin1().split('&')) {
        const auto equals = pair.indexOf('=');
        // Plus signs are replaced before percent-decoding, so "a+b%2Bc" becomes "a b+c". A time
        // with an offset therefore has to send its "+" as "%2B".
        if (equals > 0 && pair.left(equals) == name)
            return QUrl::fromPercentEncoding(pair.mid(equals + 1).replace('+', ' '));
    }
    return {};
}

} // namespace

// Members are initialised in the order the class declares them, not the order written here. That
// order has to keep m_database ahead of the stores built on it, and m_mailer ahead of m_signIn,
// which dereferences it.
ApiServer::ApiServer(const DatabaseAddress &database, std::unique_ptr<Mailer> mailer,
                     const SignInLimits::Policy &signInLimits, QObject *parent)
    : QObject(parent),
      m_database(database),
      m_library(m_database),
      m_practices(m_database, m_library),
      m_settings(m_database),
      m_journal(m_database, m_settings),
      m_accounts(m_database),
      m_transfer(m_database, m_library, m_practices, m_settings, m_journal),
      m_mailer(std::move(mailer)),
      m_signIn(m_database, m_accounts, *m_mailer, &now),
      m_signInLimits(signInLimits, &now),
      m_health(m_database),
      m_libraryVersion(m_library)
{
    // Seeding happens before listen() can be called, so this server takes no request until it is
    // done. An exception here means no server is constructed.
    SeedLoader::loadOnce(m_database, m_library);
    addRoutes();
    addMetrics();
    m_cleanUp.setInterval(std::chrono::minutes(5));
    // The slot is called from the event loop, which must not be left by an exception. A database
    // failure is logged instead, and the next tick five minutes later tries again.
    connect(&m_cleanUp, &QTimer::timeout, this, [this] {
        try {
            m_signIn.deleteExpired();
        } catch (const DatabaseError &error) {
            qCWarning(lcServer) << "clearing expired sign-in codes failed:" << error.what();
        }
    });
    m_cleanUp.start();
}

// Defined here, where mailer.h makes Mailer a complete type that m_mailer can delete.
ApiServer::~ApiServer() = default;

// Returns the port actually bound, which matters when the caller passes 0 to let the system
// choose, or 0 when listening fails. With a TLS configuration the listener speaks HTTPS, otherwise
// plain HTTP.
quint16 ApiServer::listen(const QHostAddress &address, quint16 port, const std::optional<QSslConfiguration> &tls)
{
    // Set before a connection can arrive: m_proxy.client() is given this flag when a handler asks
    // for the client's address and whether it uses https.
    m_secure = tls.has_value();
    std::unique_ptr<QTcpServer> listener;
    if (tls) {
        // The body limit is set while the concrete type is at hand, since QTcpServer, the type
        // listener is held as, has no such setter.
        auto ssl = std::make_unique<Listener::Ssl>();
        ssl->setSslConfiguration(*tls);
        ssl->setBodyLimit(&ApiServer::maxBodyBytes);
        listener = std::move(ssl);
    } else {
        auto tcp = std::make_unique<Listener::Tcp>();
        tcp->setBodyLimit(&ApiServer::maxBodyBytes);
        listener = std::move(tcp);
    }
    if (!listener->listen(address, port)) {
        qCCritical(lcServer).noquote() << "cannot listen on" << address.toString() + u':' + QString::number(port)
                                       << "-" << listener->errorString();
        return 0;
    }
    // Read before release(), which leaves listener null.
    const quint16 bound = listener->serverPort();
    m_http.bind(listener.release());
    return bound;
}

// The signature of the handler decides what a route demands: one that takes a User needs a
// session, and one that also takes an id needs an "<arg>" in its path. The optional last value
// raises the body limit for that row. The table is static, so the span stays valid for the life of
// the program.
std::span<const ApiServer::Route> ApiServer::routes()
{
    static const Route table[] = {
        {Method::Post, "/user/emailAuthLink", &ApiServer::emailAuthLink},
        {Method::Post, "/user/authenticate", &ApiServer::authenticate},
        {Method::Post, "/user/signOut", &ApiServer::signOut},
        {Method::Get, "/user/settings", &ApiServer::userSettings},
        {Method::Put, "/user/settings", &ApiServer::putUserSettings},
        {Method::Get, "/user/export", &ApiServer::exportUser},
        // Years of practice: 100,000 events take some 15 MiB.
        {Method::Post, "/user/import", &ApiServer::importUser, 64 * 1024 * 1024},
        {Method::Delete, "/user/account", &ApiServer::deleteAccount},
        {Method::Get, "/tag/get", &ApiServer::tagList},
        {Method::Get, "/item/getByTag/<arg>", &ApiServer::itemsByTag},
        {Method::Post, "/item/Create", &ApiServer::createItem},
        // Room for 500 items of some 10 KiB each.
        {Method::Post, "/item/CreateMany", &ApiServer::createItems, 8 * 1024 * 1024},
        {Method::Put, "/item/Update", &ApiServer::updateItem},
        {Method::Post, "/item/Copy", &ApiServer::copyItem},
        {Method::Get, "/practice/Get", &ApiServer::practiceList},
        {Method::Post, "/practice/Create", &ApiServer::createPractice},
        {Method::Post, "/practice/Update", &ApiServer::updatePractice},
        {Method::Post, "/practice/Grade", &ApiServer::gradePractice},
        {Method::Get, "/practice/History", &ApiServer::practiceHistory},
        {Method::Post, "/practice/Undo", &ApiServer::undoPractice},
        {Method::Delete, "/practice/Delete/<arg>", &ApiServer::deletePractice},
        {Method::Get, "/scripture/get", &ApiServer::scripturePassage},
        {Method::Get, "/scripture/versions", &ApiServer::scriptureVersions},
        {Method::Get, "/scripture/copyright", &ApiServer::scriptureCopyright},
    };
    return table;
}

// Given to the listeners as a callback, so it is static and works from the method and path alone.
// Paths are compared literally, so a row with "<arg>" could not have a limit of its own here. The
// enum name is upper-cased to match the wire: "Post" becomes "POST", and POST "/user/import"
// yields 67,108,864 bytes.
qsizetype ApiServer::maxBodyBytes(QByteArrayView method, QByteArrayView path)
{
    for (const Route &route : routes()) {
        if (route.maxBodyBytes != Listener::maxBodyBytes && path == route.path
            && method == QVariant::fromValue(route.method).toString().toUpper().toLatin1())
            return route.maxBodyBytes;
    }
    return Listener::maxBodyBytes;
}

void ApiServer::addRoutes()
{
    // The variant holds one of three member function types, and visiting it picks the addRoute
    // overload for that type.
    for (const Route &route : routes())
        std::visit([&](auto handler) { addRoute(route, handler); }, route.handler);
    // Registered apart from the table: it needs no session and does not pass through answer().
    m_http.route(QStringLiteral("/health"), Method::Get, [this] { return m_health.answer(); });
    // An unknown path or method is this server's refusal too, marked as such.
    m_http.setMissingHandler([this](const QHttpServerRequest &, QHttpServerResponder &&responder) {
        // One label for every unmatched path, so no client can add series.
        countRequest(QStringLiteral("unmatched"), int(Status::NotFound));
        auto response = ErrorAnswer::response(Status::NotFound, QStringLiteral("no such endpoint"));
        withCommonHeaders(response);
        response.write(std::move(responder));
    });
    // Runs for the answers of matched routes, errors from answer() included. The missing handler
    // writes to the responder itself, which is why it counts the request and sets the headers on
    // its own.
    m_http.afterRequest([this](QHttpServerResponse &&response, const QHttpServerRequest &request) {
        countRequest(ServerMetrics::routeLabel(request.url().path()), int(response.statusCode()));
        withCommonHeaders(response);
        return std::move(response);
    });
}

// For handlers open to anyone, signed in or not.
void ApiServer::addRoute(const Route &route, OpenHandler handler)
{
    m_http.route(QString::fromLatin1(route.path), route.method,
                 [this, limit = route.maxBodyBytes, handler](const QHttpServerRequest &request) {
                     // The inner lambda captures by reference, which holds because answer() calls
                     // it before returning.
                     return answer(request, limit, [&] { return (this->*handler)(request); });
                 });
}

// The session is resolved inside answer(), so a missing one becomes a 401 answer there and the
// handler is not entered.
void ApiServer::addRoute(const Route &route, UserHandler handler)
{
    m_http.route(QString::fromLatin1(route.path), route.method,
                 [this, limit = route.maxBodyBytes, handler](const QHttpServerRequest &request) {
                     return answer(request, limit, [&] {
                         const User user = signedInUser(request);
                         return (this->*handler)(request, user);
                     });
                 });
}

// Qt converts the "<arg>" segment to the qint64 parameter. A segment that is not a number matches
// no route and ends in the missing handler with a 404.
void ApiServer::addRoute(const Route &route, UserIdHandler handler)
{
    m_http.route(QString::fromLatin1(route.path), route.method,
                 [this, limit = route.maxBodyBytes, handler](qint64 id, const QHttpServerRequest &request) {
                     return answer(request, limit, [&] {
                         const User user = signedInUser(request);
                         return (this->*handler)(request, user, id);
                     });
                 });
}

// Changes whose address the sign-in limits count and whether a request is taken as https, since
// both come from m_proxy.
void ApiServer::trustProxy(const QHostAddress &proxy)
{
    m_proxy = ProxyTrust(proxy);
}

// Registers functions, not values: each lambda reads its number when the metrics ask for it. They
// capture this, so m_metrics must not call them after the server is gone.
void ApiServer::addMetrics()
{
    m_metrics.addCounter("kardia_signin_mails_sent_total", "Sign-in codes handed to the mailer.",
                         [this] { return double(m_mailsSent); });
    m_metrics.addCounter("kardia_signin_mails_refused_total",
                         "Sign-in code requests refused by the per-address or per-client limits.",
                         [this] { return double(m_mailsRefused); });
    m_metrics.addCounter("kardia_signin_tries_refused_total",
                         "Sign-in codes not judged: the per-client, per-address or per-code limit of tries was reached.",
                         [this] { return double(m_triesRefused); });
    m_metrics.addCounter("kardia_database_errors_total", "Failed statements and connections.",
                         [this] { return double(m_database.errorCount()); });
    m_metrics.addGauge("kardia_mail_outbox_messages", "Sign-in messages waiting: outbox files or the SMTP queue.",
                       [this] { return double(m_mailer->pending()); });
}

// Nanoseconds since the request arrived, turned into seconds: 250,000,000 becomes 0.25.
void ApiServer::countRequest(const QString &route, int status)
{
    m_metrics.countRequest(route, status, double(Listener::nowNanoseconds() - Listener::arrivalNanoseconds()) / 1e9);
}

// The one place where exceptions become answers. HttpError keeps its own status and reason, an
// unreachable database becomes 503, and other standard exceptions become 500 with a fixed text.
// The general clause has to stay last, or it would take the cases above it.
QHttpServerResponse ApiServer::answer(const QHttpServerRequest &request, qsizetype maxBodyBytes, const Handler &handler)
{
    try {
        // Checked before the handler, so an oversized body is neither parsed nor costs a session
        // lookup. A body of exactly the limit passes.
        if (request.body().size() > maxBodyBytes)
            throw HttpError(Status::PayloadTooLarge, Listener::tooLargeReason(maxBodyBytes));
        return handler();
    } catch (const HttpError &error) {
        auto response = ErrorAnswer::response(error.status(), error.reason());
        if (error.retryAfterSeconds() > 0)
            response.setHeader(QByteArrayLiteral("Retry-After"), QByteArray::number(error.retryAfterSeconds()));
        return response;
    } catch (const DatabaseUnavailable &error) {
        // The details go to the log, while the client gets a fixed text and the hint to retry
        // after 5 seconds.
        qCWarning(lcServer).noquote() << QVariant::fromValue(request.method()).toString() << request.url().path()
                                      << "answered 503:" << error.what();
        auto response = ErrorAnswer::response(Status::ServiceUnavailable,
                                              QStringLiteral("the database is unavailable; try again shortly"));
        response.setHeader(QByteArrayLiteral("Retry-After"), QByteArrayLiteral("5"));
        return response;
    } catch (const std::exception &error) {
        // Logged for the operator; the client learns nothing of the inside.
        qCWarning(lcServer).noquote() << QVariant::fromValue(request.method()).toString() << request.url().path()
                                      << "failed:" << error.what();
        return ErrorAnswer::response(Status::InternalServerError, QStringLiteral("server error"));
    }
}

// A hit in m_sessions answers without touching the database, so whatever ends a session must also
// remove it from that cache, as signOut and deleteAccount do.
User ApiServer::signedInUser(const QHttpServerRequest &request) const
{
    const QByteArray token = cookieValue(request, sessionCookieName);
    if (const auto kept = m_sessions.find(token))
        return *kept;
    const auto user = m_accounts.userForSession(token, now());
    if (!user)
        throw HttpError(Status::Unauthorized, QStringLiteral("sign in first"));
    // Kept only once the database has confirmed the token; unknown tokens take no room in the
    // cache.
    m_sessions.keep(token, *user);
    return *user;
}

// Lifetime in the browser and in the database come from the same constant: 30 days, or 2,592,000
// seconds. Max-Age and Expires state the same moment for clients that read only one of them.
QByteArray ApiServer::sessionCookie(const QByteArray &token, bool secure) const
{
    const auto expires = QDateTime::currentDateTimeUtc().addSecs(AccountStore::sessionSeconds);
    // The C locale gives English day and month names whatever the server's locale, as the cookie
    // date format requires; "GMT" is literal text, so the time must already be UTC.
    QByteArray cookie = sessionCookieName + '=' + token + "; Max-Age=" + QByteArray::number(AccountStore::sessionSeconds)
        + "; Expires=" + QLocale::c().toString(expires, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1()
        + "; Path=/; HttpOnly; SameSite=Lax";
    if (secure)
        cookie += "; Secure";
    return cookie;
}

// Keeps serialized answers by key, all belonging to one library version; a new version empties the
// whole cache. Only for answers that are the same for every user, because the key carries no user.
QHttpServerResponse ApiServer::libraryAnswer(const QString &key, const std::function<QByteArray()> &read)
{
    // Taken before read(). If the version goes from 7 to 8 in between, the answer is filed under 7
    // and dropped by the next request; taken afterwards, an old answer could be filed under 8 and
    // stay.
    const qint64 version = m_libraryVersion.current();
    if (version != m_answersVersion) {
        m_libraryAnswers.clear();
        m_answersVersion = version;
    }
    auto kept = m_libraryAnswers.constFind(key);
    if (kept == m_libraryAnswers.cend()) {
        const QByteArray answer = read();
        // Empty lists are not kept, so asking for ever new tag ids without items does not grow the
        // cache.
        if (answer == "[]")
            return json(answer);
        kept = m_libraryAnswers.insert(key, answer);
    }
    return json(*kept);
}

// Needs no session. The client's limit is checked first, then the code is requested, and only a
// request that did not throw is recorded and counted as sent.
QHttpServerResponse ApiServer::emailAuthLink(const QHttpServerRequest &request)
{
    const auto body = JsonRequest::parseObject(request.body());
    const QString email = JsonRequest::requireString(body, QStringLiteral("email"));
    const QHostAddress client = m_proxy.client(request, m_secure).address;
    try {
        m_signInLimits.check(client);
        m_signIn.requestCode(email);
    } catch (const HttpError &error) {
        // Either call above may refuse with this status; other errors pass through without
        // touching the counter.
        if (error.status() == Status::TooManyRequests)
            ++m_mailsRefused;
        throw;
    }
    m_signInLimits.record(client);
    ++m_mailsSent;
    return QHttpServerResponse(Status::Ok);
}

// Exchanges an address and code for a session. The body carries the user, while the session token
// travels only in the cookie.
QHttpServerResponse ApiServer::authenticate(const QHttpServerRequest &request)
{
    const auto body = JsonRequest::parseObject(request.body());
    const QString email = JsonRequest::requireString(body, QStringLiteral("email"));
    const QString code = JsonRequest::requireString(body, QStringLiteral("token"));
    const auto client = m_proxy.client(request, m_secure);
    std::optional<SignInService::SignIn> signIn;
    try {
        // Counted before the code is judged, so a wrong code uses up a try as well.
        m_signInLimits.countTry(client.address);
        signIn = m_signIn.authenticate(email, code);
    } catch (const HttpError &error) {
        if (error.status() == Status::TooManyRequests)
            ++m_triesRefused;
        throw;
    }
    // Dereferenced without a test because signIn is assigned on the one path that leaves the try
    // block without an exception.
    QHttpServerResponse response = json(WireJson::toJson(signIn->user));
    response.addHeader(QByteArrayLiteral("Set-Cookie"), sessionCookie(signIn->sessionToken, client.https));
    return response;
}

QHttpServerResponse ApiServer::signOut(const QHttpServerRequest &request, const User &)
{
    const QByteArray token = cookieValue(request, sessionCookieName);
    // The cache has to let go too, or signedInUser would go on accepting the token after its row
    // is gone.
    m_sessions.forget(token);
    m_accounts.closeSession(token);
    QHttpServerResponse response(Status::Ok);
    response.addHeader(QByteArrayLiteral("Set-Cookie"), clearedSessionCookie(request));
    return response;
}

// Max-Age=0 makes the browser drop the cookie. It replaces the stored one only if name and path
// match, so "Path=/" must stay the same as in sessionCookie.
QByteArray ApiServer::clearedSessionCookie(const QHttpServerRequest &request)
{
    return sessionCookieName + "=; Max-Age=0; Path=/; HttpOnly; SameSite=Lax"
        + (m_proxy.client(request, m_secure).https ? "; Secure" : "");
}

QHttpServerResponse ApiServer::exportUser(const QHttpServerRequest &, const User &user)
{
    return json(m_transfer.exportOf(user.id));
}

QHttpServerResponse ApiServer::importUser(const QHttpServerRequest &request, const User &user)
{
    return json(m_transfer.importInto(user.id, JsonRequest::parseObject(request.body())));
}

QHttpServerResponse ApiServer::deleteAccount(const QHttpServerRequest &request, const User &user)
{
    // Returns after its commit; if it throws, the cached sessions stay, as does the account.
    const auto release = AccountRemoval::run(m_database, m_library, user);
    // Every session of the user ends here at once; other instances forget
    // theirs within the cache's lifetime.
    m_sessions.forgetUser(user.id);
    QHttpServerResponse response(QJsonObject{{QStringLiteral("removedItems"), release.removedItems},
                                             {QStringLiteral("keptItems"), release.keptItems}});
    response.addHeader(QByteArrayLiteral("Set-Cookie"), clearedSessionCookie(request));
    return response;
}

QHttpServerResponse ApiServer::userSettings(const QHttpServerRequest &, const User &user)
{
    return json(QJsonDocument(m_settings.document(user.id)).toJson(QJsonDocument::Compact));
}

QHttpServerResponse ApiServer::putUserSettings(const QHttpServerRequest &request, const User &user)
{
    const QJsonObject body = JsonRequest::parseObject(request.body());
    // The settings and the refolded list are committed together, so a failure while refolding does
    // not leave a new schedule beside practices computed with the old one.
    Transaction transaction(m_database);
    const SettingsStore::Change change = m_settings.put(user.id, body);
    // Every listed item follows the new schedule at once.
    if (change.after != change.before)
        m_journal.refoldList(user.id, change.after);
    transaction.commit();
    return json(QJsonDocument(change.document).toJson(QJsonDocument::Compact));
}

QHttpServerResponse ApiServer::tagList(const QHttpServerRequest &, const User &)
{
    return libraryAnswer(QStringLiteral("tags"), [this] { return WireJson::toJsonArray(m_library.tags()); });
}

QHttpServerResponse ApiServer::itemsByTag(const QHttpServerRequest &, const User &, qint64 tagId)
{
    // The tag id is part of the key, giving "items of 12" for tag 12, which cannot collide with
    // "tags".
    return libraryAnswer(QStringLiteral("items of %1").arg(tagId),
                         [&] { return WireJson::toJsonArray(m_library.itemsByTag(tagId)); });
}

// Stores the drafts and puts them on the user's list; the caller must hold a Transaction and
// commit it. With Adding::many a draft may be answered by an existing item for its passage, while
// Adding::one creates one each time. The ids are collected in the order of the drafts.
QList<ItemWithTags> ApiServer::addToList(const QList<ItemDraft> &drafts, qint64 userId, Adding adding)
{
    LibraryStore::Batch batch(m_library, userId);
    // Looks up the passages of all drafts in one go, ahead of the loop that asks for them one by
    // one.
    if (adding == Adding::many)
        batch.findPassages(drafts);
    QList<qint64> itemIds;
    itemIds.reserve(drafts.size());
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        try {
            const auto found = adding == Adding::many ? batch.passageItem(drafts.at(i)) : std::nullopt;
            itemIds.append(found ? *found : batch.create(drafts.at(i)));
        } catch (const HttpError &error) {
            // A single draft needs no position in its message; in a list, the error is made to
            // name the entry that failed. Either way the exception leaves before the caller's
            // commit, so the entries before it are not committed either.
            if (adding == Adding::one)
                throw;
            throw error.about(ItemDraft::nameInList(i));
        }
    }
    const auto stored = batch.finish(itemIds);
    // The application lists what it creates without a separate request; an
    // entry already there keeps its schedule.
    m_practices.add(userId, itemIds);
    return stored;
}

QHttpServerResponse ApiServer::createItem(const QHttpServerRequest &request, const User &user)
{
    // Parsed before the transaction opens, so a malformed body costs no database work.
    const auto draft = ItemDraft::fromJson(JsonRequest::parseObject(request.body()));
    Transaction transaction(m_database);
    const auto created = addToList({draft}, user.id, Adding::one);
    transaction.commit();
    // Relies on addToList returning an entry for the single draft; constFirst() must not be called
    // on an empty list.
    return json(WireJson::toJson(created.constFirst()));
}

QHttpServerResponse ApiServer::createItems(const QHttpServerRequest &request, const User &user)
{
    // The body may be an array, so it is read as any JSON value, and the count is bounded by
    // maxItemsPerRequest besides the route's limit in bytes.
    const auto drafts = ItemDraft::listFromJson(JsonRequest::parseValue(request.body()), maxItemsPerRequest);
    Transaction transaction(m_database);
    const auto stored = addToList(drafts, user.id, Adding::many);
    transaction.commit();
    return json(WireJson::toJsonArray(stored));
}

// Refusals go from the request to the user: 400 without an id, 404 for an unknown item, 403 for
// another user's item.
QHttpServerResponse ApiServer::updateItem(const QHttpServerRequest &request, const User &user)
{
    const auto draft = ItemDraft::fromJson(JsonRequest::parseObject(request.body()));
    if (!draft.id)
        throw HttpError::badRequest(QStringLiteral("missing member \"id\""));
    Transaction transaction(m_database);
    // Read inside the same transaction as the update, so the ownership check and the change belong
    // together.
    const auto creator = m_library.creatorOf(*draft.id);
    if (!creator)
        throw HttpError::notFound(QStringLiteral("no item %1").arg(*draft.id));
    if (*creator != user.id)
        throw HttpError(Status::Forbidden, QStringLiteral("only the item's creator may change it"));
    const auto updated = m_library.update(draft, user.id);
    transaction.commit();
    return json(WireJson::toJson(updated));
}

QHttpServerResponse ApiServer::copyItem(const QHttpServerRequest &request, const User &user)
{
    const auto draft = ItemDraft::fromJson(JsonRequest::parseObject(request.body()));
    // Opens no transaction here; ItemCopy::make is given the database along with the library.
    return json(WireJson::toJson(ItemCopy::make(m_database, m_library, user.id, draft)));
}

QHttpServerResponse ApiServer::practiceList(const QHttpServerRequest &, const User &user)
{
    return json(WireJson::toJsonArray(m_practices.list(user.id)));
}

QHttpServerResponse ApiServer::createPractice(const QHttpServerRequest &request, const User &user)
{
    // The body is a bare number such as 42, not an object. creatorOf below serves only to tell
    // whether the item exists; it need not be the user's own.
    const qint64 itemId = JsonRequest::toInteger(JsonRequest::parseValue(request.body()), QStringLiteral("the body"));
    Transaction transaction(m_database);
    if (!m_library.creatorOf(itemId))
        throw HttpError::notFound(QStringLiteral("no item %1").arg(itemId));
    // An item already listed keeps its schedule; the answer gives it either way.
    const Practice stored = m_practices.add(user.id, itemId);
    transaction.commit();
    return json(WireJson::toJson(stored));
}

QHttpServerResponse ApiServer::updatePractice(const QHttpServerRequest &request, const User &user)
{
    const auto update = PracticeUpdate::fromJson(JsonRequest::parseObject(request.body()));
    Transaction transaction(m_database);
    // The journal entry is written before it is known whether the item is listed. If update()
    // finds no such entry, the 404 leaves before the commit and the journal entry is not committed
    // either.
    m_journal.append(user.id, update);
    const auto stored = m_practices.update(user.id, update);
    if (!stored)
        throw HttpError::notFound(QStringLiteral("item %1 is not on your practice list").arg(update.itemId));
    transaction.commit();
    return json(WireJson::toJson(*stored));
}

// Reads three optional query values, where an empty one counts as absent. Without them the page
// starts at the beginning and has JournalStore::pageSize as its limit; a value that does not parse
// is refused with 400 and not replaced by the default.
QHttpServerResponse ApiServer::practiceHistory(const QHttpServerRequest &request, const User &user)
{
    qint64 since = std::numeric_limits<qint64>::min();
    if (const QString text = queryValue(request, QByteArrayLiteral("since")); !text.isEmpty()) {
        QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (!moment.isValid())
            throw HttpError::badRequest(QStringLiteral("\"since\" must be an ISO 8601 date and time"));
        // A time without a zone is parsed as local time. Relabelling it keeps the clock reading,
        // so "2024-05-01T10:00:00" means 10:00 UTC in whatever zone the server runs.
        if (moment.timeSpec() == Qt::LocalTime)
            moment.setTimeSpec(Qt::UTC);
        since = moment.toMSecsSinceEpoch();
    }
    qint64 after = 0;
    if (const QString text = queryValue(request, QByteArrayLiteral("after")); !text.isEmpty()) {
        bool ok = false;
        after = text.toLongLong(&ok);
        // ok has to be tested as well: toLongLong gives 0 for text that is no number, which would
        // otherwise pass as the start.
        if (!ok || after < 0)
            throw HttpError::badRequest(QStringLiteral("\"after\" must be the \"next\" of an earlier page"));
    }
    int limit = JournalStore::pageSize;
    if (const QString text = queryValue(request, QByteArrayLiteral("limit")); !text.isEmpty()) {
        bool ok = false;
        limit = text.toInt(&ok);
        if (!ok || limit < 1 || limit > JournalStore::pageSize)
            throw HttpError::badRequest(QStringLiteral("\"limit\" must be 1 to %1").arg(JournalStore::pageSize));
    }
    return json(m_journal.page(user.id, since, after, limit).toJson(limit));
}

// The server's current time in milliseconds goes into the reading of the event. The answer is the
// practice as the journal returns it after the event.
QHttpServerResponse ApiServer::gradePractice(const QHttpServerRequest &request, const User &user)
{
    GradeEvent event;
    try {
        event = GradeEvent::fromJson(JsonRequest::parseObject(request.body()), QDateTime::currentMSecsSinceEpoch());
    } catch (const GradeEventError &error) {
        // Turned into an HttpError here, because answer() gives a refusal with its reason only for
        // that type.
        throw HttpError::badRequest(error.reason());
    }
    Transaction transaction(m_database);
    const Practice folded = m_journal.grade(user.id, event);
    transaction.commit();
    return json(WireJson::toJson(folded));
}

// Accepts two forms, told apart by the member "id". With it the event of that id is undone and the
// resulting practice is returned; without it the body is read as a practice update and success has
// an empty body.
QHttpServerResponse ApiServer::undoPractice(const QHttpServerRequest &request, const User &user)
{
    const QJsonObject body = JsonRequest::parseObject(request.body());
    // Older clients name the practice by its schedule and take back only the last one.
    if (!body.contains(QStringLiteral("id"))) {
        const auto graded = PracticeUpdate::fromJson(body);
        Transaction transaction(m_database);
        if (!m_journal.undo(user.id, graded))
            throw HttpError::notFound(QStringLiteral("that practice is not your last one"));
        transaction.commit();
        return QHttpServerResponse(Status::Ok);
    }
    const QString id = canonicalEventId(JsonRequest::requireString(body, QStringLiteral("id")));
    // An empty result of canonicalEventId marks text that is not a UUID. Going on with the
    // canonical form lets different spellings of one id reach the same event.
    if (id.isEmpty())
        throw HttpError::badRequest(QStringLiteral("\"id\" must be a UUID"));
    Transaction transaction(m_database);
    const Practice folded = m_journal.undoEvent(user.id, id);
    transaction.commit();
    return json(WireJson::toJson(folded));
}

QHttpServerResponse ApiServer::deletePractice(const QHttpServerRequest &, const User &user, qint64 itemId)
{
    // The result is not looked at, so the answer is 200 unless remove() throws.
    m_practices.remove(user.id, itemId);
    return QHttpServerResponse(Status::Ok);
}

// Refuses in steps: 400 for a version not served or a reference that cannot be read, with the
// reader's own reason, and 404 when the reference is well formed but the version has no such
// passage.
QHttpServerResponse ApiServer::scripturePassage(const QHttpServerRequest &request, const User &)
{
    const QString version = queryValue(request, QByteArrayLiteral("version"));
    if (!m_scripture.servedVersions().contains(version, Qt::CaseInsensitive))
        throw HttpError::badRequest(QStringLiteral("the version \"%1\" is not one this server has").arg(version));
    const QString asked = queryValue(request, QByteArrayLiteral("reference"));
    const PassageReading reading = PassageReading::of(asked);
    if (!reading.reference)
        throw HttpError::badRequest(reading.problem);
    // Takes the reference as read and also the text as the client wrote it.
    const auto passage = m_scripture.passage(version, *reading.reference, asked);
    if (!passage)
        throw HttpError::notFound(QStringLiteral("no such passage in that version"));
    return QHttpServerResponse(QJsonObject{
        {QStringLiteral("reference"), passage->reference},
        {QStringLiteral("version"), passage->version},
        {QStringLiteral("title"), passage->title},
        {QStringLiteral("verseNumbers"), QJsonArray::fromStringList(passage->verseNumbers)},
        {QStringLiteral("verses"), QJsonArray::fromStringList(passage->verses)},
    });
}

QHttpServerResponse ApiServer::scriptureVersions(const QHttpServerRequest &, const User &)
{
    QJsonArray versions;
    for (const QString &code : m_scripture.servedVersions()) {
        // Each served code must be known to BibleVersion::find, since the result is dereferenced
        // directly.
        const auto version = BibleVersion::find(code);
        versions.append(QJsonObject{{QStringLiteral("code"), version->code},
                                    {QStringLiteral("name"), version->name},
                                    {QStringLiteral("language"), version->language}});
    }
    return QHttpServerResponse(versions);
}

QHttpServerResponse ApiServer::scriptureCopyright(const QHttpServerRequest &request, const User &)
{
    // Searches the known versions and not just the served ones, so a notice can be had for a
    // version scripturePassage refuses.
    const auto version = BibleVersion::find(queryValue(request, QByteArrayLiteral("version")));
    if (!version)
        throw HttpError::notFound(QStringLiteral("unknown version"));
    return text(version->notice, Status::Ok);
}
