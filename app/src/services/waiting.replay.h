#pragma once

#include "db/outbox.h"
#include "grade.event.h"
#include "schedule.h"

#include <QList>
#include <QString>
#include <optional>

// The one rule by which changes still waiting for the server are shown on
// top of a list that does not hold them yet: the server's list, the kept
// snapshot, and the journal Stats draws.
namespace WaitingReplay {

// What a list does with each waiting change.
class Target
{
public:
    virtual ~Target() = default;
    virtual void grade(const GradeEvent &event) = 0;
    // A grade the list already holds is taken back; `before` is the schedule
    // it replaced, as far as this device knew it.
    virtual void undo(const QString &eventId, qint64 itemId, const std::optional<Schedule> &before) = 0;
    virtual void remove(qint64 itemId) = 0;
};

// Applies `waiting` in order. A grade whose undo also waits shows as neither;
// an add shows through the entry the list keeps for it; a body that cannot
// be read is left out with a log line.
void onto(Target &target, const QList<OutboxEntry> &waiting);

// The bodies the outbox keeps.
QString gradeBody(const GradeEvent &event);
QString undoBody(const QString &eventId, const Schedule &before);
// None, with a log line, when the body cannot be read.
std::optional<GradeEvent> gradeOf(const OutboxEntry &entry);
// The event an undo names; empty for one kept by an older version, which
// names the grade by its schedule.
QString undoneEventOf(const OutboxEntry &entry);

} // namespace WaitingReplay
