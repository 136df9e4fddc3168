/*
 * Probes the database on each call and turns the outcome into a 200 or 503 JSON answer; the result
 * kept from the call before decides whether a change is logged.
 */
#include "health.h"

#include "database.h"
#include "server.log.h"

#include <QJsonObject>

Health::Health(const Database &database)
    : m_database(database)
{
}

QHttpServerResponse Health::answer()
{
    const QString engine = m_database.dialect().isPostgresql() ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
    bool up = true;
    try {
        m_database.probe();
    } catch (const DatabaseError &error) {
        up = false;
        // m_up still holds the previous result here, so a run of failures logs one warning. It
        // starts as true, so a database that is down at the very first call is logged as well.
        if (m_up)
            qCWarning(lcServer).noquote() << "health: the database is unreachable:" << error.what();
    }
    if (up && !m_up)
        qCInfo(lcServer) << "health: the database answers again";
    m_up = up;
    QJsonObject state{{QStringLiteral("status"), up ? QStringLiteral("ok") : QStringLiteral("unavailable")},
                      {QStringLiteral("database"), engine},
                      {QStringLiteral("databaseState"), up ? QStringLiteral("up") : QStringLiteral("down")}};
    // The reason where every other failing answer of the server has it.
    if (!up)
        state.insert(QStringLiteral("error"), QStringLiteral("the database is unavailable; try again shortly"));
    QHttpServerResponse response(state, up ? QHttpServerResponder::StatusCode::Ok
                                           : QHttpServerResponder::StatusCode::ServiceUnavailable);
    if (!up)
        response.setHeader(QByteArrayLiteral("Retry-After"), QByteArrayLiteral("5"));
    return response;
}
