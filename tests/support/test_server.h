#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkCookie>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

// Runs the real kardia-server for a test: on a free loopback port, with a
// data folder of its own (database and development outbox), so tests never
// share state with each other or with a developer's server.
//
//   TestServer server;
//   QVERIFY(server.start());
//   const auto cookie = server.signIn("ann@example.org");   // via the outbox
//   const auto reply = server.request("GET", "tag/get", {}, cookie);
//   QCOMPARE(reply.status, 200);
//
// All calls block (they run a local event loop) and must come from the
// thread that created the object. The server stops with the object.
class TestServer
{
public:
    struct Reply
    {
        int status = 0; // 0 when no answer came
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;

        // Every value of a header, in order; names compare case-insensitively.
        QList<QByteArray> headerValues(const QByteArray &name) const;
    };

    TestServer();
    ~TestServer();
    TestServer(const TestServer &) = delete;
    TestServer &operator=(const TestServer &) = delete;

    // Starts the server and waits until it listens. The data folder is a
    // fresh temporary one unless dataDir names another. On failure it
    // returns false and says why through qWarning.
    bool start(const QString &dataDir = {});

    // start() in two halves, so that several servers can start at once.
    void launch(const QString &dataDir = {});
    bool waitUntilListening();

    // Given to the server on every start after the usual ones, e.g.
    // {"--database", url}. The environment is this process's.
    void setExtraArguments(const QStringList &arguments);

    // The exit code once the server has ended by itself.
    int exitCode() const;

    // Stops it and starts it again on the same data folder.
    bool restart();

    void stop();

    // "http://127.0.0.1:PORT/": request paths are relative to it.
    QUrl baseUrl() const;
    QString dataDir() const;

    // What the server printed on stdout and stderr so far.
    QByteArray output();

    // The code of the newest sign-in message to email in the outbox, or an
    // empty text when there is none.
    QString latestCode(const QString &email) const;

    // Asks for a code, reads it from the outbox and signs in. Returns the
    // session cookie (name "token…"), or an invalid cookie on failure. Use
    // cookie.toRawForm(QNetworkCookie::NameAndValueOnly) for a Cookie header.
    QNetworkCookie signIn(const QString &email);

    // One request to baseUrl() + path. A non-empty body goes out as JSON;
    // the cookie, when given, is sent as the Cookie header. Redirects are not
    // followed; the time-out is 30 s.
    Reply request(const QByteArray &method, const QString &path, const QByteArray &body = {},
                  const QNetworkCookie &cookie = QNetworkCookie()) const;

private:
    std::unique_ptr<QTemporaryDir> m_ownDir;
    QString m_dataDir;
    QProcess m_process;
    QByteArray m_output;
    QUrl m_baseUrl;
    QStringList m_extraArguments;
};
