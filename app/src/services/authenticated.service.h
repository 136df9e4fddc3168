#pragma once

#include "globals/service.registry.h"
#include "user.h"

#include <QCoroTask>
#include <QNetworkCookie>
#include <QObject>
#include <optional>

// The signed-in user, kept across runs through the "user" container and the
// session cookie.
class AuthenticatedService : public QObject, public Registered<AuthenticatedService>
{
    Q_OBJECT
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY userChanged)

public:
    using QObject::QObject;

    // Opens the "user" container and restores the stored session.
    QCoro::Task<> init();

    // `text` is the user's JSON; throws JsonTypeError when it is not a user object.
    void setUser(const QString &text);
    // Forgets the user and the stored session, then opens the sign-in screen.
    // The cookie jar keeps its cookies.
    QCoro::Task<> logout();

    bool isAuthenticated() const { return m_user.has_value(); }
    const std::optional<User> &user() const { return m_user; }

    // A stored Set-Cookie text back as a cookie; none (and a log line) when it
    // breaks the cookie rules.
    static std::optional<QNetworkCookie> _getCookieFromString(const QString &text);

Q_SIGNALS:
    void userChanged();

private:
    QCoro::Task<> _restoreUser();
    void setUserValue(std::optional<User> user);

    std::optional<User> m_user;
};
