#pragma once

#include "account.store.h"
#include "client.limit.h"
#include "database.h"
#include "health.h"
#include "library.store.h"
#include "library.version.h"
#include "metrics.h"
#include "practice.store.h"
#include "proxy.trust.h"
#include "scripture.library.h"
#include "session.cache.h"
#include "signin.service.h"

#include <QHash>
#include <QHostAddress>
#include <QHttpServer>
#include <QByteArray>
#include <QObject>
#include <QSslConfiguration>

#include <functional>
#include <memory>
#include <optional>

class Mailer;

// The eleven endpoints of the application's contract, and "practice/Update"
// that keeps schedules across the application's restarts, on one QHttpServer.
// Every handler runs to completion on this object's thread: QHttpServer 6.4
// keeps a bare socket pointer for deferred answers, which a client that
// hangs up early would leave dangling, and running in turn also means no
// two requests ever see each other's half-done writes.
class ApiServer : public QObject
{
    Q_OBJECT

public:
    ApiServer(const DatabaseAddress &database, std::unique_ptr<Mailer> mailer, QObject *parent = nullptr);
    ~ApiServer() override;

    // With tls, cookies are marked Secure. Returns the port, 0 on failure.
    quint16 listen(const QHostAddress &address, quint16 port, const std::optional<QSslConfiguration> &tls);

    ScriptureLibrary &scripture() { return m_scripture; }
    const ServerMetrics &metrics() const { return m_metrics; }
    Health &health() { return m_health; }

    // X-Forwarded-For and X-Forwarded-Proto count from this peer only.
    void trustProxy(const QHostAddress &proxy);

    // Codes one client address may ask for within codeRequestSeconds.
    static constexpr int codeRequestsPerClient = 60;
    static constexpr qint64 codeRequestSeconds = 60 * 60;

private:
    using Handler = std::function<QHttpServerResponse()>;

    void addRoutes();
    QHttpServerResponse answer(const QHttpServerRequest &request, const Handler &handler);
    User signedInUser(const QHttpServerRequest &request) const;

    QHttpServerResponse emailAuthLink(const QHttpServerRequest &request);
    QHttpServerResponse authenticate(const QHttpServerRequest &request);
    QHttpServerResponse signOut(const QHttpServerRequest &request);
    QHttpServerResponse createItem(const QHttpServerRequest &request);
    QHttpServerResponse updateItem(const QHttpServerRequest &request);
    QHttpServerResponse createPractice(const QHttpServerRequest &request);
    QHttpServerResponse updatePractice(const QHttpServerRequest &request);
    QHttpServerResponse deletePractice(const QHttpServerRequest &request, qint64 itemId);
    QHttpServerResponse scripturePassage(const QHttpServerRequest &request);
    QHttpServerResponse scriptureCopyright(const QHttpServerRequest &request);

    QByteArray sessionCookie(const QByteArray &token, bool secure) const;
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
    AccountStore m_accounts;
    std::unique_ptr<Mailer> m_mailer;
    SignInService m_signIn;
    ScriptureLibrary m_scripture;
    QHttpServer m_http;
    ServerMetrics m_metrics;
    Health m_health;
    ProxyTrust m_proxy;
    ClientLimit m_codeRequests;
    qint64 m_mailsSent = 0;
    qint64 m_mailsRefused = 0;
    QHash<QString, QByteArray> m_libraryAnswers;
    LibraryVersion m_libraryVersion;
    qint64 m_answersVersion = -1;
    mutable SessionCache m_sessions;
    bool m_secure = false;
};
