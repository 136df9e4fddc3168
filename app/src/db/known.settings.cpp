/*
 * Stores the settings as one compact JSON text under a single key of the meta table, read and
 * written through the database worker.
 */
#include "known.settings.h"

#include "user.store.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace KnownSettings {

QCoro::Task<QJsonObject> read(UserStore &state)
{
    return state.database().run([](SqlConnection &c) {
        const QVariant text = c.scalar(u"SELECT value FROM meta WHERE key = 'settings'"_s);
        // Text that does not parse as a JSON object also reads as empty.
        return text.isValid() ? QJsonDocument::fromJson(text.toString().toUtf8()).object() : QJsonObject();
    });
}

QCoro::Task<> write(UserStore &state, QJsonObject settings)
{
    const QString text = QString::fromUtf8(QJsonDocument(settings).toJson(QJsonDocument::Compact));
    return state.database().run([text](SqlConnection &c) {
        // Replaces the whole document, so a setting absent from the new one is not kept.
        c.exec(u"INSERT OR REPLACE INTO meta (key, value) VALUES ('settings', ?)"_s, {text});
    });
}

} // namespace KnownSettings
