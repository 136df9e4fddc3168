#pragma once

#include "db/outbox.h"
#include "http/practice.with.item.with.tags.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <optional>

class UserStore;

// The practice list as the user's state file keeps it between runs.
namespace ListSnapshot {

struct Taken
{
    QDateTime taken;
    QList<PracticeWithItemWithTags> list;
};

// One entry with its passage and notice, as JSON text, and back (throws
// JsonTypeError on a damaged entry).
QString toJson(const PracticeWithItemWithTags &entry);
PracticeWithItemWithTags fromJson(const QString &text);

QCoro::Task<> replace(UserStore &state, QList<PracticeWithItemWithTags> list);
// Changes made here since the list loaded, so an offline start shows them.
QCoro::Task<> put(UserStore &state, QList<PracticeWithItemWithTags> entries);
QCoro::Task<> drop(UserStore &state, qint64 itemId);
// None before the first successful load.
QCoro::Task<std::optional<Taken>> read(UserStore &state);

// The waiting changes shown on a list that does not hold them yet.
void applyPending(QList<PracticeWithItemWithTags> &list, const QList<OutboxEntry> &pending);

// Puts the passages and notices of the list into this run's cache, so that
// only references not seen before are fetched.
QCoro::Task<> seedPassageCache(QList<PracticeWithItemWithTags> list);

} // namespace ListSnapshot
