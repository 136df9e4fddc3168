#pragma once

#include "account.store.h"
#include "database.h"
#include "health.h"
#include "journal.store.h"
#include "library.store.h"
#include "library.version.h"
#include "listener.h"
#include "metrics.h"
#include "practice.store.h"
#include "proxy.trust.h"
#include "scripture.library.h"
#include "settings.store.h"
#include "session.cache.h"
#include "signin.limits.h"
#include "signin.service.h"
#include "user.transfer.h"

#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <variant>

class Mailer;

// The eleven endpoints of the application's contract, "practice/Update"
// that keeps schedules across the application's restarts, "item/Copy" for
// editing another's item, "user/settings" for the schedule a user's items
// follow, "item/CreateMany" for a list brought in, and "user/export",
// "user/import" and "user/account" for a user's data out, back in and gone,
// on one QHttpServer.
// Every handler runs to completion on this object's thread: QHttpServer 6.4
// keeps a bare socket pointer for deferred answers, which a client that
// hangs up early would leave dangling, and running in turn also means no
// two requests ever see each other's half-done writes.
class ApiServer : public QObject
{
    Q_OBJECT

    // A handler's parameters say what the route needs: the signed-in user
    // (and the whole number in its path), or nothing for the sign-in routes.
    using OpenHandler = QHttpServerResponse (ApiServer::*)(const QHttpServerRequest &);
    using UserHandler = QHttpServerResponse (ApiServer::*)(const QHttpServerRequest &, const User &);
    using UserIdHandler = QHttpServerResponse (ApiServer::*)(const QHttpServerRequest &, const User &, qint64);

public:
    struct Route
    {
        QHttpServerRequest::Method method;
        const char *path; // "<arg>" stands for a whole number
        std::variant<OpenHandler, UserHandler, UserIdHandler> handler;
        qsizetype maxBodyBytes = Listener::maxBodyBytes;

        bool needsSession() const { return !std::holds_alternative<OpenHandler>(handler); }
    };

    // Every route the server answers; the server registers exactly these.
    static std::span<const Route> routes();

    // The largest body the route of this method and path takes.
    static qsizetype maxBodyBytes(QByteArrayView method, QByteArrayView path);

    // The most items one "item/CreateMany" stores.
    static constexpr qsizetype maxItemsPerRequest = 500;

    ApiServer(const DatabaseAddress &database, std::unique_ptr<Mailer> mailer,
              const SignInLimits::Policy &signInLimits = {}, QObject *parent = nullptr);
    ~ApiServer() override;

    // With tls, cookies are marked Secure. Returns the port, 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port, const std::optional<QSslConfiguration> &tls);

    ScriptureLibrary &scripture() { return m_scripture; }
    const ServerMetrics &metrics() const { return m_metrics; }
    Health &health() { return m_health; }

    // X-Forwarded-For and X-Forwarded-Proto count from this peer only.
    void trustProxy(const QHostAddress &proxy);

private:
    using Handler = std::function<QHttpServerResponse()>;

    void addRoutes();
    // The routes that need a session check it before their handler runs.
    void addRoute(const Route &route, OpenHandler handler);
    void addRoute(const Route &route, UserHandler handler);
    void addRoute(const Route &route, UserIdHandler handler);
    QHttpServerResponse answer(const QHttpServerRequest &request, qsizetype maxBodyBytes, const Handler &handler);
    User signedInUser(const QHttpServerRequest &request) const;

    QHttpServerResponse emailAuthLink(const QHttpServerRequest &request);
    QHttpServerResponse authenticate(const QHttpServerRequest &request);
    QHttpServerResponse signOut(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse tagList(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse itemsByTag(const QHttpServerRequest &request, const User &user, qint64 tagId);
    QHttpServerResponse createItem(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse createItems(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse updateItem(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse copyItem(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse practiceList(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse createPractice(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse updatePractice(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse practiceHistory(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse gradePractice(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse undoPractice(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse deletePractice(const QHttpServerRequest &request, const User &user, qint64 itemId);
    QHttpServerResponse userSettings(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse putUserSettings(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse exportUser(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse importUser(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse deleteAccount(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse scripturePassage(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse scriptureVersions(const QHttpServerRequest &request, const User &user);
    QHttpServerResponse scriptureCopyright(const QHttpServerRequest &request, const User &user);

    // Stores the drafts in order and puts them on the user's list, inside
    // the caller's Transaction. One alone is created as it is; of many, a
    // Bible passage the library holds is that item, and a refusal names
    // the draft ("item 3: …").
    enum class Adding { one, many };
    QList<ItemWithTags> addToList(const QList<ItemDraft> &drafts, qint64 userId, Adding adding);

    QByteArray sessionCookie(const QByteArray &token, bool secure) const;
    // The header that makes the client drop its session cookie.
    QByteArray clearedSessionCookie(const QHttpServerRequest &request);
    void addMetrics();
    void countRequest(const QString &route, int status);

    // The library reads are the same for everyone and far more frequent
    // than writes: their JSON is kept until the library's version moves,
    // which LibraryVersion finds out whichever instance wrote. Empty
    // answers are not kept, so unknown ids cannot grow the cache.
    QHttpServerResponse libraryAnswer(const QString &key, const std::function<QByteArray()> &read);

    Database m_database;
    LibraryStore m_library;
    PracticeStore m_practices;
    SettingsStore m_settings;
    JournalStore m_journal;
    AccountStore m_accounts;
    UserTransfer m_transfer;
    std::unique_ptr<Mailer> m_mailer;
    SignInService m_signIn;
    SignInLimits m_signInLimits;
    QTimer m_cleanUp; // drops expired sign-in codes
    ScriptureLibrary m_scripture;
    QHttpServer m_http;
    ServerMetrics m_metrics;
    Health m_health;
    ProxyTrust m_proxy;
    qint64 m_mailsSent = 0;
    qint64 m_mailsRefused = 0;
    qint64 m_triesRefused = 0;
    QHash<QString, QByteArray> m_libraryAnswers;
    LibraryVersion m_libraryVersion;
    qint64 m_answersVersion = -1;
    mutable SessionCache m_sessions;
    bool m_secure = false;
};
