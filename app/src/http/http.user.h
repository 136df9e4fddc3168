#pragma once

#include "http.result.h"

#include <QCoroTask>
#include <QString>

// Sign-in by mailed code.
class HttpUser
{
public:
    // Asks the server to mail a code; the answer is ignored.
    static QCoro::Task<> emailAuthLink(QString email);
    // The user's JSON when the code is right; none otherwise.
    static QCoro::Task<HttpResult> authenticate(QString email, QString code);
    // Ends the session on the server, so its cookie is refused from now on;
    // the answer is ignored (an unreachable server lets it expire).
    static QCoro::Task<> signOut();
};
