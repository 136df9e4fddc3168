#pragma once

#include "http.response.h"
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
    // Asks the server at `baseUrl` to end a session, so its cookie is refused
    // from now on. `session` ("name=value") is sent instead of the cookie
    // jar's, which may hold the next user's by now; cookies the answer sets
    // are not kept. Quiet: no alert when the server cannot be reached.
    static QCoro::Task<HttpResponse> signOut(QUrl baseUrl, QByteArray session);
    // The server has ended the session: it answered the sign-out itself (its
    // answer clears the session cookie), or it no longer knows the session
    // (401). No answer, a 5xx or anything else a proxy may give: not yet.
    static bool sessionEnded(const HttpResponse &response);

    // The signed-in user's whole account as one "format": 1 document: the
    // list, every grade event, the settings. Quiet: the caller says when the
    // server cannot be reached.
    static QCoro::Task<HttpResult> exportAll();
    // Deletes the signed-in user's account on the server, which ends every
    // session of it. Quiet, as exportAll.
    static QCoro::Task<HttpResult> deleteAccount();
};
