/*
 * Keeps a stack of screens in which opening one hands back a task that finishes when that entry is
 * closed. Pushing stores a shared signal object beside the screen, and the task waits on that
 * object. pop, popUntil and pushAndRemoveAll end in closeEntry, which closes the screen, schedules
 * its deletion and emits the signal with the result. The last remaining entry cannot be popped,
 * only replaced through pushAndRemoveAll.
 */
#include "navigator.h"

#include <QCoroSignal>
#include <QTimer>

namespace {
// Long enough for the view's pop transition, which still shows the screen.
constexpr int releaseDelayMs = 500;
}

Navigator::Navigator(QObject *parent)
    : QObject(parent)
{
}

Navigator::~Navigator() = default;

void Navigator::setMounted(bool mounted)
{
    // A second view attaching takes the count from 1 to 2, which is still true, so no signal is
    // sent.
    if (m_mounted == mounted)
        return;
    m_mounted = mounted;
    Q_EMIT mountedChanged();
}

// The pointer is taken by value so that the coroutine keeps the signal object alive after the
// entry itself is gone.
QCoro::Task<QVariant> Navigator::waitUntilClosed(std::shared_ptr<NavEntryClosed> closed)
{
    const auto result = co_await qCoro(closed.get(), &NavEntryClosed::closed);
    co_return result;
}

QCoro::Task<QVariant> Navigator::push(QString route, std::unique_ptr<Screen> screen, Kind kind)
{
    auto closed = std::make_shared<NavEntryClosed>();
    screen->setNavigator(this);
    m_entries.push_back({std::move(route), std::move(screen), kind, closed});
    Q_EMIT stackChanged();
    return waitUntilClosed(closed);
}

QCoro::Task<QVariant> Navigator::pushAndRemoveAll(QString route, std::unique_ptr<Screen> screen)
{
    // The new entry is pushed before the old ones close, so stackChanged does not report an empty
    // stack: [A, B] becomes [C], then B and A close, top first, with a null result.
    std::vector<Entry> old = std::move(m_entries);
    m_entries.clear();
    auto task = push(std::move(route), std::move(screen));
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        closeEntry(*it, {});
    return task;
}

bool Navigator::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    Entry entry = std::move(m_entries.back());
    m_entries.pop_back();
    Q_EMIT stackChanged();
    closeEntry(entry, result);
    return true;
}

bool Navigator::popEntry(Screen *screen, const QVariant &result)
{
    if (m_entries.empty() || m_entries.back().screen.get() != screen)
        return false;
    return pop(result);
}

void Navigator::popUntil(const QString &route)
{
    bool changed = false;
    // With a route that is not on the stack this stops at the root, as canPop turns false at one
    // entry.
    while (canPop() && m_entries.back().route != route) {
        Entry entry = std::move(m_entries.back());
        m_entries.pop_back();
        closeEntry(entry, {});
        changed = true;
    }
    if (changed)
        Q_EMIT stackChanged();
}

void Navigator::closeEntry(Entry &entry, const QVariant &result)
{
    // Ownership leaves the unique_ptr here; from now on deleteLater is what frees the screen.
    Screen *screen = entry.screen.release();
    screen->close();
    // The view may still be animating the screen away; release it after that.
    if (m_mounted)
        QTimer::singleShot(releaseDelayMs, screen, &QObject::deleteLater);
    else
        screen->deleteLater();
    Q_EMIT entry.closed->closed(result);
}

Screen *Navigator::top() const
{
    return m_entries.empty() ? nullptr : m_entries.back().screen.get();
}

QString Navigator::topRoute() const
{
    return m_entries.empty() ? QString() : m_entries.back().route;
}

QList<QObject *> Navigator::screens() const
{
    QList<QObject *> list;
    for (const Entry &entry : m_entries) {
        if (entry.kind == Kind::screen)
            list.append(entry.screen.get());
    }
    return list;
}

QList<QObject *> Navigator::dialogs() const
{
    QList<QObject *> list;
    for (const Entry &entry : m_entries) {
        if (entry.kind == Kind::dialog)
            list.append(entry.screen.get());
    }
    return list;
}
