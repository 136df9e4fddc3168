#pragma once

#include "globals/service.registry.h"
#include "http/http.result.h"
#include "user.h"

#include <QCoroTask>
#include <QNetworkCookie>
#include <QObject>
#include <functional>
#include <optional>

class HttpClient;

// The signed-in user, kept across runs through the "user" container and the
// session cookie.
class AuthenticatedService : public QObject, public Registered<AuthenticatedService>
{
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY userChanged)

public:
    // Starts the services of a signed-in user.
    using ServicesStarter = std::function<QCoro::Task<>()>;

    // The start-up wiring hands in `startServices`.
    explicit AuthenticatedService(ServicesStarter startServices = {}, QObject *parent = nullptr);

    // Signs out whenever `client` reports a refused session.
    void logoutOnUnauthorized(HttpClient &client);

    // Opens the "user" container and restores the stored session.
    QCoro::Task<> init();

    // `text` is the user's JSON; throws JsonTypeError when it is not a user object.
    void setUser(const QString &text);
    // Checks the mailed code; when it is right, holds and stores the user,
    // starts the signed-in services and opens the root screen. The result
    // tells the caller whether the code was right.
    QCoro::Task<HttpResult> signIn(QString email, QString code);
    // Forgets the user and the stored session (the "user" container and the
    // session cookies of the cookie jar), then opens the sign-in screen.
    // The server is not told: SignOutService does that.
    QCoro::Task<> logout();

    bool isAuthenticated() const { return m_user.has_value(); }
    // A user is signed in in this run (none while the service is not yet registered).
    static bool signedIn() { return gi.isRegistered<AuthenticatedService>() && g().isAuthenticated(); }
    const std::optional<User> &user() const { return m_user; }

    // A stored Set-Cookie text back as a cookie; none (and a log line) when it
    // breaks the cookie rules.
    static std::optional<QNetworkCookie> _getCookieFromString(const QString &text);

Q_SIGNALS:
    void userChanged();

private:
    QCoro::Task<> _restoreUser();
    void setUserValue(std::optional<User> user);

    ServicesStarter m_startServices;
    std::optional<User> m_user;
};
