/*
 * Draws random bytes and codes from the system generator, and hashes and compares byte arrays.
 */
#include "secrets.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <vector>

namespace Secrets {

QByteArray randomBytes(qsizetype count)
{
    // Rounds up to whole 32-bit words: 17 bytes take 5 words, and the 3 surplus bytes are left out
    // of the result.
    std::vector<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    return QByteArray(reinterpret_cast<const char *>(words.data()), count);
}

QString fourDigitCode()
{
    // The bound is exclusive, so 0 to 9999 can occur; 42 becomes "0042".
    return QStringLiteral("%1").arg(QRandomGenerator::system()->bounded(10000), 4, 10, QLatin1Char('0'));
}

QByteArray sha256(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}

bool constantTimeEquals(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace Secrets
