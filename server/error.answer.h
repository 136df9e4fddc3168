#pragma once

#include <QByteArray>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QString>

// How the server answers a request it refuses or cannot serve: the reason
// as {"error": "…"} in JSON and, on a 4xx, the header "Kardia-Refusal: 1".
// A client takes a 4xx without the header for a proxy's or a wrong
// address's page, not for the server's word on its request.
namespace ErrorAnswer {

using Status = QHttpServerResponder::StatusCode;

inline const QByteArray refusalHeader = QByteArrayLiteral("Kardia-Refusal");

// The JSON body alone, for answers written below QHttpServer.
QByteArray body(const QString &reason);

// Whether the status is one the mark goes on.
bool isRefusal(int status);

QHttpServerResponse response(Status status, const QString &reason);

// The whole answer as bytes, for a socket taken away from QHttpServer; the
// connection closes after it.
QByteArray raw(Status status, const QByteArray &statusText, const QString &reason);

} // namespace ErrorAnswer
