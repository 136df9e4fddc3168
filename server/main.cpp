/*
 * Starts the server process: it turns the command line into options, sets up TLS and mail
 * delivery, builds the API server and runs the event loop. The optional metrics listener is opened
 * before the API's own port, and failing to open either one ends the process with exit code 1.
 * Setup steps report failure by throwing, and the catch block in main logs the message and also
 * exits with 1. The servers are locals of the try block, so they live exactly as long as the event
 * loop needs them.
 */
#include "api.server.h"
#include "metrics.server.h"
#include "outbox.mailer.h"
#include "private.files.h"
#include "server.log.h"
#include "server.options.h"
#include "smtp.mailer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <stdexcept>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // An unreadable file throws, so callers can take an empty result to mean that the file is
    // empty.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

QSslConfiguration tlsConfiguration(const ServerOptions &options)
{
    const QSslCertificate certificate(readFile(options.tlsCert), QSsl::Pem);
    if (certificate.isNull())
        throw std::runtime_error("no PEM certificate in " + options.tlsCert.toStdString());
    const QByteArray keyData = readFile(options.tlsKey);
    // QSslKey has to be told the algorithm, and the PEM data is not inspected beforehand, so RSA
    // is tried first and EC only if that gives a null key. A key of another kind ends in the error
    // below.
    QSslKey key(keyData, QSsl::Rsa, QSsl::Pem);
    if (key.isNull())
        key = QSslKey(keyData, QSsl::Ec, QSsl::Pem);
    if (key.isNull())
        throw std::runtime_error("no PEM private key (RSA or EC) in " + options.tlsKey.toStdString());
    auto configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    return configuration;
}

std::unique_ptr<Mailer> makeMailer(const ServerOptions &options)
{
    // The SMTP URL alone decides the delivery: without one, codes go to the outbox folder and the
    // console, and mailFrom and mailQueue are not used.
    if (options.smtpUrl.isEmpty())
        return std::make_unique<OutboxMailer>(options.outboxPath());
    return std::make_unique<SmtpMailer>(options.smtpUrl, options.mailFrom, options.mailQueue);
}

QString hostText(const QHostAddress &address)
{
    // An IPv6 address needs brackets in a URL, or its colons would run into the one before the
    // port: ::1 with port 8080 becomes [::1]:8080.
    return address.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + address.toString() + QLatin1Char(']')
                                                                 : address.toString();
}

} // namespace

int main(int argc, char *argv[])
{
    // Time and level on every line, for an operator's log; QT_MESSAGE_PATTERN
    // still overrides it.
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-ddThh:mm:ss.zzz} %{type} %{category}: %{message}"));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kardia-server"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KARDIA_VERSION));

    try {
        // Parsed inside the try block, so an exception from bad arguments is logged and gives exit
        // code 1 like other startup failures.
        const auto options = ServerOptions::fromArguments(QCoreApplication::arguments());
        PrivateFiles::restrictNewFiles();
        PrivateFiles::makeFolder(options.dataDir);
        std::optional<QSslConfiguration> tls;
        // Without a certificate tls stays empty, and the log line below then says http instead of
        // https.
        if (!options.tlsCert.isEmpty())
            tls = tlsConfiguration(options);

        ApiServer server(options.database, makeMailer(options), options.signInLimits);
        if (options.trustedProxy)
            server.trustProxy(*options.trustedProxy);
        for (const auto &module : server.scripture().missingModules())
            qCWarning(lcServer).noquote() << "the SWORD module" << module << "is not installed; its version answers 404";
        // Metrics first: once the API listens, everything is up.
        std::unique_ptr<MetricsServer> metrics;
        if (options.metricsAddress) {
            // Holds references to the metrics and health objects of server. It is declared after
            // server and so destroyed before it, which keeps those references valid; keep that
            // order.
            metrics = std::make_unique<MetricsServer>(server.metrics(), server.health());
            const quint16 metricsPort = metrics->listen(*options.metricsAddress, options.metricsPort);
            if (metricsPort == 0)
                return 1;
            // Logs the port that was actually bound, which differs from the option when that is 0
            // and the system picks one.
            qCInfo(lcServer).noquote().nospace()
                << "metrics on http://" << hostText(*options.metricsAddress) << ':' << metricsPort << "/metrics";
        }
        const quint16 port = server.listen(options.address, options.port, tls);
        if (port == 0)
            return 1;

        const QString host = hostText(options.address);
        qCInfo(lcServer).noquote().nospace()
            << "kardia-server listening on " << (tls ? "https" : "http") << "://" << host << ':' << port << "/ (data in "
            << QDir(options.dataDir).absolutePath() << ", "
            << (options.database.engine == DatabaseAddress::Engine::Postgresql
                    ? "database " + options.database.display() + ", "
                    : QString())
            << (options.smtpUrl.isEmpty() ? "sign-in codes on this console and in the outbox" : "sign-in codes by SMTP")
            << ')';
        return app.exec();
    } catch (const std::exception &error) {
        qCCritical(lcServer) << "kardia-server:" << error.what();
        return 1;
    }
}
