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
    // On success: holds and stores the user, starts the signed-in services
    // and opens the root screen. The result tells the caller whether the code was right.
    static QCoro::Task<HttpResult> authenticate(QString email, QString code);
};
