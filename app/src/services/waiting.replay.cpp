/*
 * Writes the bodies the outbox keeps for grades and undos, and plays waiting entries back onto a
 * Target. The reading side goes through bodyOf, which turns a body that fails to decode into an
 * empty object, so one bad entry does not stop the rest. onto() walks the list twice: once to
 * learn which grades are undone, then again to apply the entries in their order.
 */
#include "waiting.replay.h"

#include "globals/dev.global.h"
#include "http/json.decode.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QSet>

using namespace Qt::StringLiterals;

namespace WaitingReplay {

namespace {

QJsonObject bodyOf(const OutboxEntry &entry)
{
    try {
        return decodeJsonObject(entry.body);
    } catch (const std::exception &error) {
        d(u"a waiting change cannot be read: "_s + QString::fromUtf8(error.what()));
        return {};
    }
}

} // namespace

QString gradeBody(const GradeEvent &event)
{
    return QString::fromUtf8(QJsonDocument(event.toJson()).toJson(QJsonDocument::Compact));
}

QString undoBody(const QString &eventId, const Schedule &before)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{u"id"_s, eventId}, {u"before"_s, before.toJson()}}).toJson(QJsonDocument::Compact));
}

std::optional<GradeEvent> gradeOf(const OutboxEntry &entry)
{
    const QJsonObject body = bodyOf(entry);
    try {
        GradeEvent event = GradeEvent::fromJson(body, QDateTime::currentMSecsSinceEpoch());
        event.itemId = entry.itemId; // a copy may have taken the item's place
        return event;
    } catch (const std::exception &error) {
        d(u"a waiting grade cannot be read: "_s + QString::fromUtf8(error.what()));
        return std::nullopt;
    }
}

QString undoneEventOf(const OutboxEntry &entry)
{
    return bodyOf(entry).value(u"id"_s).toString();
}

// An undo follows its grade in the list, so the undone ids must be known before the first grade is
// applied. With grade A, grade B, undo A waiting, the first pass collects A; the second skips A,
// applies B, and drops the undo.
void onto(Target &target, const QList<OutboxEntry> &waiting)
{
    QSet<QString> undone;
    for (const OutboxEntry &entry : waiting) {
        if (entry.kind == ChangeKind::undo)
            undone.insert(undoneEventOf(entry));
    }
    QSet<QString> waitingGrades;
    for (const OutboxEntry &entry : waiting) {
        switch (entry.kind) {
        case ChangeKind::add:
            break;
        case ChangeKind::grade:
            if (const auto event = gradeOf(entry)) {
                // Recorded even when the grade is not shown: the undo further on must find it
                // here, or it would take back a grade the target never got.
                waitingGrades.insert(event->id);
                if (!undone.contains(event->id))
                    target.grade(*event);
            }
            break;
        case ChangeKind::undo: {
            const QJsonObject body = bodyOf(entry);
            const QString id = body.value(u"id"_s).toString();
            // Without an id, as after an unreadable body, there is no grade to name.
            if (id.isEmpty() || waitingGrades.contains(id))
                break;
            const QJsonValue before = body.value(u"before"_s);
            std::optional<Schedule> schedule;
            if (before.isObject()) {
                try {
                    schedule = Schedule::fromJson(before.toObject());
                } catch (const std::exception &) {
                    // a schedule that cannot be read: the entry keeps the one it shows
                }
            }
            target.undo(id, entry.itemId, schedule);
            break;
        }
        case ChangeKind::remove:
            target.remove(entry.itemId);
            break;
        case ChangeKind::settings:
            break; // the list is loaded again once the server took them
        }
    }
}

} // namespace WaitingReplay
