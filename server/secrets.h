#pragma once

#include <QByteArray>
#include <QString>

// Everything that makes or checks a secret: codes, session tokens, hashes.
namespace Secrets {

// Bytes from the operating system's cryptographic source.
QByteArray randomBytes(qsizetype count);

// A sign-in code: four decimal digits, leading zeros kept.
QString fourDigitCode();

QByteArray sha256(const QByteArray &data);

// Compares without an early exit, so the time taken tells nothing about
// where two values differ.
bool constantTimeEquals(const QByteArray &a, const QByteArray &b);

} // namespace Secrets
