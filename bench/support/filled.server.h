#pragma once

#include "test_server.h"

#include <QString>
#include <functional>
#include <optional>

// A server over a large journal written through its own stores: started once
// so that `email` signs up, stopped while `fill` writes its data folder, then
// started again. The reason when that failed.
inline std::optional<QString> startFilled(TestServer &server, const QString &dataDir, const QString &email,
                                          const std::function<bool(const QString &)> &fill)
{
    if (!server.start(dataDir) || !server.signIn(email).name().startsWith("token"))
        return QStringLiteral("the server did not start");
    server.stop();
    if (!fill(dataDir) || !server.start(dataDir))
        return QStringLiteral("could not fill the journal");
    return std::nullopt;
}
