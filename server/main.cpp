#include "api.server.h"
#include "outbox.mailer.h"
#include "server.options.h"
#include "smtp.mailer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <cstdio>
#include <stdexcept>

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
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
    if (options.smtpUrl.isEmpty())
        return std::make_unique<OutboxMailer>(options.outboxPath());
    return std::make_unique<SmtpMailer>(options.smtpUrl, options.mailFrom);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kardia-server"));

    try {
        const auto options = ServerOptions::fromArguments(QCoreApplication::arguments());
        if (!QDir().mkpath(options.dataDir))
            throw std::runtime_error("cannot create the data folder " + options.dataDir.toStdString());
        std::optional<QSslConfiguration> tls;
        if (!options.tlsCert.isEmpty())
            tls = tlsConfiguration(options);

        ApiServer server(options.databasePath(), makeMailer(options));
        for (const auto &module : server.scripture().missingModules())
            std::fprintf(stderr, "warning: the SWORD module %s is not installed; its version answers 404\n",
                         qPrintable(module));
        const quint16 port = server.listen(options.address, options.port, tls);
        if (port == 0)
            return 1;

        const QString host = options.address.protocol() == QAbstractSocket::IPv6Protocol
            ? QLatin1Char('[') + options.address.toString() + QLatin1Char(']')
            : options.address.toString();
        std::printf("kardia-server listening on %s://%s:%u/ (data in %s, %s)\n", tls ? "https" : "http",
                    qPrintable(host), port, qPrintable(QDir(options.dataDir).absolutePath()),
                    options.smtpUrl.isEmpty() ? "sign-in codes on this console and in the outbox" : "sign-in codes by SMTP");
        std::fflush(stdout);
        return app.exec();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kardia-server: %s\n", error.what());
        return 1;
    }
}
