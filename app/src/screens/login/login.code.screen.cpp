/*
 * Takes the typed code, checks its form on each change and sends it for sign-in once it is
 * complete. m_submitted decides whether typing shows an error; m_busy allows one request at a time
 * and holds back leaving meanwhile.
 */
#include "login.code.screen.h"

#include "screens/dialogs/dialogs.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"

#include <QPointer>

LoginCodeScreen::LoginCodeScreen(QString email)
    : Screen(QStringLiteral("login/LoginCodeScreenView.qml"))
    , m_email(std::move(email))
{
}

bool LoginCodeScreen::isWellFormed(const QString &code)
{
    bool ok = false;
    code.toInt(&ok, 10);
    // Both tests are needed: "123" is a number but too short, "12a4" has the length but is no
    // number.
    return code.size() == codeLength && ok;
}

bool LoginCodeScreen::validateForm()
{
    const bool wellFormed = isWellFormed(m_code);
    m_codeError = wellFormed ? QString() : QStringLiteral("Enter a valid code");
    Q_EMIT stateChanged();
    return wellFormed;
}

void LoginCodeScreen::_onCodeChanged(const QString &text)
{
    if (!mounted())
        return;
    const QString code = text.left(codeLength);
    if (code != m_code) {
        m_code = code;
        Q_EMIT codeChanged();
    }
    m_valid = isWellFormed(m_code);
    Q_EMIT stateChanged();
    if (m_submitted && !m_valid)
        validateForm();
    if (m_valid && !m_busy)
        _submit();
}

QCoro::Task<> LoginCodeScreen::_submit()
{
    if (m_busy)
        co_return;
    m_submitted = true;
    if (!validateForm())
        co_return;
    m_busy = true;
    Q_EMIT stateChanged();

    // Kept apart from m_code, which typing may change during the wait; the message names the code
    // that was sent.
    const QString typed = m_code;
    QPointer<LoginCodeScreen> self(this);
    const auto result = co_await AuthenticatedService::g().signIn(m_email, typed);
    // After a successful answer m_busy stays set, so neither submit() nor back() acts any more.
    if (!self || !self->mounted() || result.data)
        co_return;

    snackbar(typed + QStringLiteral(" is not correct. Please check it again."));
    m_code.clear();
    Q_EMIT codeChanged();
    m_valid = false;
    m_busy = false;
    validateForm();
}

void LoginCodeScreen::back()
{
    if (!m_busy)
        NavService::g().back();
}
