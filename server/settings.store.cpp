/*
 * Reads and merges a user's settings, held as one row per user. The schedule and target have
 * columns of their own, and the remaining members sit together as JSON text; documentOf joins the
 * two again for the client.
 */
#include "settings.store.h"

#include "database.h"
#include "http.error.h"

#include <QJsonDocument>
#include <QSqlQuery>

namespace {

QJsonObject documentOf(const ScheduleChoice &choice, QJsonObject others)
{
    const QJsonObject known = choice.toJson();
    // Written last, so the choice wins over a member of the same name among the others.
    for (auto it = known.begin(); it != known.end(); ++it)
        others.insert(it.key(), it.value());
    return others;
}

} // namespace

SettingsStore::Stored SettingsStore::stored(qint64 userId) const
{
    auto query = m_database.run(
        QStringLiteral("SELECT schedule, target_recall, others FROM user_settings WHERE user_id = ?"), {userId});
    // No row means a default-constructed Stored, which is where the defaults come from.
    if (!query.next())
        return {};
    Stored settings;
    // A schedule name that is not recognised reads as classic instead of failing.
    settings.choice.kind = ScheduleChoice::kindNamed(query.value(0).toString()).value_or(ScheduleChoice::Kind::classic);
    settings.choice.targetRecall = query.value(1).toDouble();
    settings.others = QJsonDocument::fromJson(query.value(2).toByteArray()).object();
    return settings;
}

bool SettingsStore::isChosen(qint64 userId) const
{
    return m_database.scalar(QStringLiteral("SELECT 1 FROM user_settings WHERE user_id = ?"), {userId}).isValid();
}

ScheduleChoice SettingsStore::choice(qint64 userId) const
{
    return stored(userId).choice;
}

QJsonObject SettingsStore::document(qint64 userId) const
{
    const Stored settings = stored(userId);
    return documentOf(settings.choice, settings.others);
}

SettingsStore::Change SettingsStore::put(qint64 userId, const QJsonObject &body)
{
    // The old row is the base of the merge: stored others {"a": 1, "b": 2} and a body {"b": 3}
    // give {"a": 1, "b": 3}.
    Stored settings = stored(userId);
    Change change{settings.choice, settings.choice, {}};
    try {
        change.after = ScheduleChoice::fromJson(body, settings.choice);
    } catch (const ScheduleChoiceError &error) {
        throw HttpError::badRequest(error.reason());
    }
    // Members the choice does not read are kept as they came.
    const QJsonObject known = ScheduleChoice().toJson();
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (!known.contains(it.key()))
            settings.others.insert(it.key(), it.value());
    }
    change.document = documentOf(change.after, settings.others);
    // Measures the merged document in UTF-8 bytes, not just the body, so small changes cannot add
    // up past the limit. It must precede the write.
    if (QJsonDocument(change.document).toJson(QJsonDocument::Compact).size() > maxBytes)
        throw HttpError::badRequest(QStringLiteral("the settings must take at most %1 bytes").arg(maxBytes));
    m_database.run(
        QStringLiteral("INSERT INTO user_settings (user_id, schedule, target_recall, others) VALUES (?, ?, ?, ?)"
                       " ON CONFLICT (user_id) DO UPDATE SET schedule = excluded.schedule,"
                       " target_recall = excluded.target_recall, others = excluded.others"),
        {userId, ScheduleChoice::nameOf(change.after.kind), change.after.targetRecall,
         QString::fromUtf8(QJsonDocument(settings.others).toJson(QJsonDocument::Compact))});
    return change;
}
