#include "login.screen.h"

#include "helpers/validation.helper.h"
#include "http/http.user.h"
#include "services/nav.service.h"

namespace {
const QString emailLabel = QStringLiteral("Email");
}

LoginScreen::LoginScreen()
    : Screen(QStringLiteral("login/LoginScreenView.qml"))
{
}

void LoginScreen::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    Q_EMIT emailChanged();
}

QString LoginScreen::emailError() const
{
    return Validator::notEmpty(emailLabel, m_email).value_or(QString());
}

bool LoginScreen::valid() const
{
    return emailError().isEmpty();
}

void LoginScreen::submit()
{
    // Enter reaches here too, so the rule that enables "Continue" gates it.
    if (!valid())
        return;
    const QString email = m_email.trimmed();
    HttpUser::emailAuthLink(email); // its answer does not matter here
    NavService::g().to(QStringLiteral("/loginCodeScreen"), email);
}
