#pragma once

#include "database.address.h"
#include "signin.limits.h"
#include "smtp.mailer.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line chooses. Mail and database credentials are
// deliberately absent: they come from the environment only, so they never
// show in a process list.
struct ServerOptions
{
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = 8080; // 0 picks a free port
    QString dataDir;
    DatabaseAddress database; // default: server.sqlite in dataDir
    QString smtpUrl; // empty: development outbox
    QString mailFrom;
    QString tlsCert;
    QString tlsKey;
    SignInLimits::Policy signInLimits;
    int mailQueue = SmtpMailer::defaultMaxWaiting;
    // Where "/metrics" is served; never the API's own address.
    std::optional<QHostAddress> metricsAddress;
    quint16 metricsPort = 0;
    // The TLS proxy whose X-Forwarded-For and X-Forwarded-Proto count.
    std::optional<QHostAddress> trustedProxy;

    QString outboxPath() const;

    // Prints the help and exits for --help; throws std::invalid_argument
    // with a message for anything it cannot use.
    static ServerOptions fromArguments(const QStringList &arguments);
};
