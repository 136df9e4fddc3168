/*
 * Turns the command line into a ServerOptions value. The Qt parser deals with the syntax, small
 * helpers convert addresses and numbers, and checks across options refuse combinations that cannot
 * work together. Unusable values leave as std::invalid_argument, so a caller gets either a
 * complete set of options or none. Some steps build on earlier ones: the metrics address is
 * compared with the listening address, and the default database path is made from the data folder.
 */
#include "server.options.h"

#include "signin.service.h"

#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>

#include <stdexcept>

namespace {

// Writes port only after every check has passed, and names the option in the error, since --listen
// and --metrics-listen share this code.
void parseListen(const QString &option, const QString &text, QHostAddress &address, quint16 &port)
{
    // HOST:PORT, with an IPv6 host in brackets: [::1]:8080.
    const auto colon = text.lastIndexOf(QLatin1Char(':'));
    // Splitting at the last colon keeps those of an IPv6 host together: "[::1]:8080" gives "[::1]"
    // and "8080", and the brackets then come off because QHostAddress does not take them.
    QString host = text.left(colon);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    bool portOk = false;
    const uint number = text.mid(colon + 1).toUInt(&portOk);
    // A missing colon gives -1 and an empty host 0, so both fail the first test. setAddress takes
    // numeric addresses only and looks up no names, so "localhost:8080" is refused. The number is
    // held as uint so that 70000 can be seen as too large before it is narrowed to 16 bits.
    if (colon <= 0 || !portOk || number > 65535 || !address.setAddress(host))
        throw std::invalid_argument(option.toStdString() + " wants HOST:PORT with a numeric address, got "
                                    + text.toStdString());
    port = quint16(number);
}

// Two listening addresses that would take the same port: the same one, or
// one of them every address of its family. Port 0 picks a free port each.
bool samePort(const QHostAddress &one, quint16 onePort, const QHostAddress &other, quint16 otherPort)
{
    if (onePort == 0 || onePort != otherPort)
        return false;
    const auto any = [](const QHostAddress &address) {
        return address == QHostAddress::AnyIPv4 || address == QHostAddress::AnyIPv6 || address == QHostAddress::Any;
    };
    return any(one) || any(other) || one.isEqual(other, QHostAddress::TolerantConversion);
}

// Gives the fallback only when the option is absent. An option that is present but holds 0, a
// negative number, text or a number too large for int throws instead of quietly falling back.
int positiveNumber(const QCommandLineParser &parser, const QCommandLineOption &option, int fallback)
{
    if (!parser.isSet(option))
        return fallback;
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < 1)
        throw std::invalid_argument("--" + option.names().first().toStdString() + " wants a positive whole number, got "
                                    + parser.value(option).toStdString());
    return value;
}

} // namespace

QString ServerOptions::outboxPath() const
{
    // Joined at each call, so it follows dataDir as it stands then.
    return QDir(dataDir).filePath(QStringLiteral("outbox"));
}

// Works in three stages: declare the options, let the parser split the arguments, then convert and
// cross-check the values. A new option needs a place in each: a declaration, an entry in the
// addOptions list and a line that copies its value.
ServerOptions ServerOptions::fromArguments(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The Kardia reference server: sign-in by e-mail code, the shared library, practice lists and Bible text.\n"
        "SMTP credentials, when the mail server needs them, are read from KARDIA_SMTP_USER and KARDIA_SMTP_PASSWORD.\n"
        "The data folder holds sign-in codes and sessions, so it is kept private: the server makes it 0700 and every "
        "file in it 0600 (database, its WAL and shared-memory files, outbox messages), also when the folder exists "
        "already, and refuses a folder of another user or a shared one such as /tmp.\n"
        "Several instances can share one PostgreSQL database (--database); its password is read from "
        "KARDIA_DATABASE_PASSWORD, never from the command line."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listen(QStringLiteral("listen"),
                                    QStringLiteral("Address and port to listen on (default 127.0.0.1:8080; port 0 picks a free one)."),
                                    QStringLiteral("HOST:PORT"));
    const QCommandLineOption data(QStringLiteral("data"),
                                  QStringLiteral("Data folder, private to the server's user: server.sqlite and the development outbox/ (default ~/.local/share/kardia-server)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption database(QStringLiteral("database"),
                                      QStringLiteral("Keep everything in this PostgreSQL database instead of server.sqlite, "
                                                     "e.g. postgresql://kardia@db.example.org:5432/kardia "
                                                     "(?sslmode=MODE may follow); instances on one database share "
                                                     "users, sessions, sign-in codes and the library."),
                                      QStringLiteral("URL"));
    const QCommandLineOption smtpUrl(QStringLiteral("smtp-url"),
                                     QStringLiteral("Send sign-in mail through this SMTP server, e.g. smtp://mail.example.org:587. "
                                                    "Without it, codes go to the console and the outbox."),
                                     QStringLiteral("URL"));
    const QCommandLineOption mailFrom(QStringLiteral("mail-from"), QStringLiteral("Sender address of sign-in mail."),
                                      QStringLiteral("ADDRESS"));
    const QCommandLineOption tlsCert(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate: serve HTTPS."),
                                     QStringLiteral("FILE"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"), QStringLiteral("PEM private key of the certificate."),
                                    QStringLiteral("FILE"));
    // One default-constructed object supplies both the numbers in the help texts and the fallbacks
    // further down, so a default changed in its struct shows up in both.
    const ServerOptions defaults;
    const QCommandLineOption perClient(QStringLiteral("sign-in-per-client"),
                                       QStringLiteral("Sign-in codes mailed in an hour for one client address (an IPv6 "
                                                      "/64 counts as one; default %1).")
                                           .arg(defaults.signInLimits.perClientPerHour),
                                       QStringLiteral("N"));
    const QCommandLineOption overall(QStringLiteral("sign-in-overall"),
                                     QStringLiteral("Sign-in codes mailed in an hour in all (default %1).")
                                         .arg(defaults.signInLimits.overallPerHour),
                                     QStringLiteral("N"));
    // The two arg calls fill %1 and then %2. The second number is a fixed constant of
    // SignInService, told to the reader here but not adjustable by an option.
    const QCommandLineOption triesPerClient(QStringLiteral("sign-in-tries-per-client"),
                                            QStringLiteral("Sign-in codes tried, right or wrong, in an hour from one "
                                                           "client address (an IPv6 /64 counts as one; default %1). "
                                                           "Each address also gets at most %2 wrong codes a day.")
                                                .arg(defaults.signInLimits.triesPerClientPerHour)
                                                .arg(SignInService::maxWrongTriesPerDay),
                                            QStringLiteral("N"));
    const QCommandLineOption mailQueue(QStringLiteral("mail-queue"),
                                       QStringLiteral("SMTP mails waiting or on their way at once; beyond it sign-in "
                                                      "answers 503 (default %1).")
                                           .arg(defaults.mailQueue),
                                       QStringLiteral("N"));
    const QCommandLineOption metricsListen(QStringLiteral("metrics-listen"),
                                           QStringLiteral("Serve /metrics (Prometheus text format) and /health on this "
                                                          "address, which must differ from --listen, e.g. 127.0.0.1:9464. "
                                                          "Without it there are no metrics."),
                                           QStringLiteral("HOST:PORT"));
    const QCommandLineOption trustProxy(QStringLiteral("trust-proxy"),
                                        QStringLiteral("The TLS proxy in front of the server: its X-Forwarded-For and "
                                                       "X-Forwarded-Proto name the client and mark the session cookie "
                                                       "Secure; from anyone else they are ignored."),
                                        QStringLiteral("ADDRESS"));
    // The parser knows only what is listed here; an option declared above but left out would be
    // rejected as unknown.
    parser.addOptions({listen, data, database, smtpUrl, mailFrom, tlsCert, tlsKey, perClient, overall, triesPerClient,
                       mailQueue, metricsListen, trustProxy});
    // Takes the first argument as the program name. It ends the process itself for --help,
    // --version and unknown options, so the exceptions below concern only what the parser cannot
    // judge.
    parser.process(arguments);
    if (!parser.positionalArguments().isEmpty())
        throw std::invalid_argument("unexpected argument " + parser.positionalArguments().first().toStdString());

    // Starts from the defaults in the header; address and port keep theirs when --listen is
    // absent.
    ServerOptions options;
    if (parser.isSet(listen))
        parseListen(QStringLiteral("--listen"), parser.value(listen), options.address, options.port);
    if (parser.isSet(metricsListen)) {
        // Parsed into a local because the member is an optional, which stays empty unless the
        // metrics address is accepted.
        QHostAddress address;
        parseListen(QStringLiteral("--metrics-listen"), parser.value(metricsListen), address, options.metricsPort);
        if (samePort(address, options.metricsPort, options.address, options.port))
            throw std::invalid_argument("--metrics-listen must differ from --listen (" + parser.value(metricsListen).toStdString()
                                        + "): metrics are never served on the API's address");
        options.metricsAddress = address;
    }
    if (parser.isSet(trustProxy)) {
        // Must be a numeric address; a host name is refused, as no lookup takes place.
        QHostAddress proxy;
        if (!proxy.setAddress(parser.value(trustProxy).trimmed()))
            throw std::invalid_argument("--trust-proxy wants the proxy's numeric address, got "
                                        + parser.value(trustProxy).toStdString());
        options.trustedProxy = proxy;
    }
    // A given folder is taken as written. The default lies in the generic data location, which
    // does not depend on the application's name, so the folder name is added here.
    options.dataDir = parser.isSet(data)
        ? parser.value(data)
        : QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("kardia-server"));
    // Needs dataDir to be settled first. dataDir is filled in for PostgreSQL as well, since
    // outboxPath builds on it whatever the database.
    options.database = parser.isSet(database)
        ? DatabaseAddress::fromUrl(parser.value(database))
        : DatabaseAddress::sqliteFile(QDir(options.dataDir).filePath(QStringLiteral("server.sqlite")));
    // An option that was not given reads as an empty string, so the checks below test for
    // emptiness and treat an option with an empty value as absent.
    options.smtpUrl = parser.value(smtpUrl);
    options.mailFrom = parser.value(mailFrom);
    // Only this direction is refused; --mail-from on its own is accepted.
    if (!options.smtpUrl.isEmpty() && options.mailFrom.isEmpty())
        throw std::invalid_argument("--smtp-url needs --mail-from");
    options.tlsCert = parser.value(tlsCert);
    options.tlsKey = parser.value(tlsKey);
    // Unequal emptiness means that exactly one of the two was given; both or neither pass.
    if (options.tlsCert.isEmpty() != options.tlsKey.isEmpty())
        throw std::invalid_argument("--tls-cert and --tls-key go together");
    // These values are at least 1 when given, so no limit can be turned off with 0.
    options.signInLimits.perClientPerHour = positiveNumber(parser, perClient, defaults.signInLimits.perClientPerHour);
    options.signInLimits.overallPerHour = positiveNumber(parser, overall, defaults.signInLimits.overallPerHour);
    options.signInLimits.triesPerClientPerHour =
        positiveNumber(parser, triesPerClient, defaults.signInLimits.triesPerClientPerHour);
    options.mailQueue = positiveNumber(parser, mailQueue, defaults.mailQueue);
    return options;
}
