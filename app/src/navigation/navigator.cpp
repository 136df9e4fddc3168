/*
 * Keeps a stack of screens and dialogs, and for each entry a coroutine that waits for its result.
 * Operations that take entries off first bring m_entries to its new state, then call changed() to
 * update placements and notify the views, and last call closeEntries() to close the old screens
 * and wake their waiters. While a view is attached, closed screens are parked in m_closing until
 * the view releases them or the last view detaches.
 */
#include "navigator.h"

#include "globals/dev.global.h"

#include <QCoroSignal>
#include <algorithm>

Navigator::Navigator(RouteBuilder builder, QObject *parent)
    : QObject(parent)
    , m_builder(std::move(builder))
{
}

Navigator::~Navigator()
{
    // Waiting coroutines resume with null instead of leaking their frames.
    closeAll();
}

void Navigator::setMounted(bool mounted)
{
    if (m_mounted == mounted)
        return;
    m_mounted = mounted;
    Q_EMIT mountedChanged();
}

void Navigator::attachView()
{
    // Counts views, so with two attached the first detach leaves the navigator mounted and emits
    // nothing.
    setMounted(++m_views > 0);
}

void Navigator::detachView()
{
    setMounted(--m_views > 0);
    // With no view left, nobody would call releaseScreen for the parked screens.
    if (m_views <= 0)
        releaseClosed();
}

void Navigator::releaseScreen(QObject *screen)
{
    const auto it = std::find_if(m_closing.begin(), m_closing.end(),
                                 [screen](const auto &closing) { return closing.get() == screen; });
    if (it == m_closing.end())
        return; // still on the stack: a view rebuilt its delegate
    // Ownership is given up before the erase; otherwise the unique_ptr would delete the screen at
    // once instead of through the event loop.
    it->release()->deleteLater();
    m_closing.erase(it);
}

void Navigator::releaseClosed()
{
    for (auto &screen : m_closing)
        screen.release()->deleteLater();
    m_closing.clear();
}

std::unique_ptr<Screen> Navigator::build(const QString &route, const QVariant &arguments) const
{
    return m_builder ? m_builder(route, arguments) : nullptr;
}

// The shared pointer is a by-value parameter so that the coroutine frame keeps the signal's sender
// alive after the entry is gone.
QCoro::Task<QVariant> Navigator::waitUntilClosed(std::shared_ptr<NavEntryClosed> closed)
{
    const auto result = co_await qCoro(closed.get(), &NavEntryClosed::closed);
    co_return result;
}

// Leaves out changed() so that callers can finish rearranging the stack first. The QCoro task
// starts at once, so it is already listening for the close when this returns.
QCoro::Task<QVariant> Navigator::append(QString route, std::unique_ptr<Screen> screen, Kind kind)
{
    auto closed = std::make_shared<NavEntryClosed>();
    screen->setNavigator(this);
    m_entries.push_back({std::move(route), std::move(screen), kind, closed});
    return waitUntilClosed(closed);
}

// An unknown route gives an invalid QVariant, which a caller cannot tell from a screen closed
// without a result.
QCoro::Task<QVariant> Navigator::to(QString route, QVariant arguments)
{
    auto screen = build(route, arguments);
    if (!screen) {
        d(QStringLiteral("no screen for route ") + route, DebugName::nav);
        co_return QVariant();
    }
    co_return co_await push(std::move(route), std::move(screen));
}

QCoro::Task<QVariant> Navigator::push(QString route, std::unique_ptr<Screen> screen, Kind kind)
{
    auto task = append(std::move(route), std::move(screen), kind);
    changed();
    return task;
}

// The new screen is in place before changed() runs, so the views are never told of an empty stack
// in between.
QCoro::Task<QVariant> Navigator::pushAndRemoveAll(QString route, std::unique_ptr<Screen> screen)
{
    std::vector<Entry> old = std::move(m_entries);
    m_entries.clear();
    auto task = append(std::move(route), std::move(screen), Kind::screen);
    changed();
    closeEntries(std::move(old), {});
    return task;
}

// On an empty stack this is a plain push. The replaced entry's waiter gets a null result.
QCoro::Task<QVariant> Navigator::replaceTop(QString route, std::unique_ptr<Screen> screen)
{
    std::vector<Entry> old;
    if (!m_entries.empty()) {
        old.push_back(std::move(m_entries.back()));
        m_entries.pop_back();
    }
    auto task = append(std::move(route), std::move(screen), Kind::screen);
    changed();
    closeEntries(std::move(old), {});
    return task;
}

bool Navigator::pop(const QVariant &result)
{
    if (!canPop())
        return false;
    std::vector<Entry> old;
    old.push_back(std::move(m_entries.back()));
    m_entries.pop_back();
    changed();
    closeEntries(std::move(old), result);
    return true;
}

// The entry may lie anywhere in the stack, and canPop() is not asked, so this can take the last
// one.
bool Navigator::remove(Screen *screen, const QVariant &result)
{
    const auto it = std::find_if(m_entries.begin(), m_entries.end(),
                                 [screen](const Entry &entry) { return entry.screen.get() == screen; });
    if (it == m_entries.end())
        return false;
    std::vector<Entry> old;
    old.push_back(std::move(*it));
    m_entries.erase(it);
    changed();
    closeEntries(std::move(old), result);
    return true;
}

bool Navigator::finish(Screen *screen, const QVariant &result)
{
    if (!contains(screen))
        return false;
    // The hook runs while the screen is still on the stack. It may change the stack itself, so
    // remove() searches again and returns false if the screen has gone.
    if (m_finishHook)
        m_finishHook(screen);
    return remove(screen, result);
}

// Stops at the match nearest the top. With a, b, c and route "a", c and b close under a single
// changed(); a route that is not there pops as far as canPop() allows.
void Navigator::popUntil(const QString &route)
{
    std::vector<Entry> old;
    while (canPop() && m_entries.back().route != route) {
        old.push_back(std::move(m_entries.back()));
        m_entries.pop_back();
    }
    if (old.empty())
        return;
    changed();
    closeEntries(std::move(old), {});
}

void Navigator::closeAll()
{
    if (m_entries.empty())
        return;
    std::vector<Entry> old = std::move(m_entries);
    m_entries.clear();
    // closeEntries expects the top entry first, while the stack is stored bottom first.
    std::reverse(old.begin(), old.end());
    changed();
    closeEntries(std::move(old), {});
}

// Entries are given top first; only the first one carries `result`.
void Navigator::closeEntries(std::vector<Entry> entries, const QVariant &result)
{
    bool first = true;
    for (Entry &entry : entries) {
        Screen *screen = entry.screen.get();
        screen->close();
        // An attached view may still be showing the screen, so it is parked rather than deleted.
        if (m_views > 0)
            m_closing.push_back(std::move(entry.screen));
        else
            entry.screen.release()->deleteLater();
        // Closing two entries with result 5 sends 5 to the first waiter and null to the second.
        Q_EMIT entry.closed->closed(first ? result : QVariant());
        first = false;
    }
}

// Tells every screen where it now stands, then the views.
void Navigator::changed()
{
    // A screen is placed only once the dialogs above it are known, that is, at the next screen or
    // the end. For screen A, dialog x, screen B, dialog y: A gets (false, [x]) and B gets (true,
    // [y]).
    Screen *below = nullptr;
    bool hasScreenBelow = false;
    QList<QObject *> dialogs;
    auto place = [&] {
        if (below)
            below->setPlacement(hasScreenBelow, dialogs);
    };
    for (const Entry &entry : m_entries) {
        if (entry.kind == Kind::dialog) {
            dialogs.append(entry.screen.get());
            continue;
        }
        place();
        hasScreenBelow = below != nullptr;
        below = entry.screen.get();
        // Dialogs beneath the first screen are dropped here without a placement; looseDialogs()
        // lists them.
        dialogs.clear();
    }
    place();
    Q_EMIT stackChanged();
}

bool Navigator::contains(const Screen *screen) const
{
    return std::any_of(m_entries.begin(), m_entries.end(),
                       [screen](const Entry &entry) { return entry.screen.get() == screen; });
}

Screen *Navigator::top() const
{
    return m_entries.empty() ? nullptr : m_entries.back().screen.get();
}

QString Navigator::topRoute() const
{
    return m_entries.empty() ? QString() : m_entries.back().route;
}

// Index 0 is the bottom of the stack; an index out of range gives an empty string.
QString Navigator::routeAt(int index) const
{
    return index >= 0 && index < int(m_entries.size()) ? m_entries.at(size_t(index)).route : QString();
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

// Stops at the first screen: dialog x, screen A, dialog y gives only x.
QList<QObject *> Navigator::looseDialogs() const
{
    QList<QObject *> list;
    for (const Entry &entry : m_entries) {
        if (entry.kind == Kind::screen)
            break;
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

void Navigator::offerUndo(const QString &message, std::function<void()> onUndo)
{
    // A new offer replaces a pending one, whose callback is then never run.
    m_onUndo = std::move(onUndo);
    Q_EMIT undoOffered(message);
}

void Navigator::withdrawUndo()
{
    if (!m_onUndo)
        return;
    m_onUndo = nullptr;
    Q_EMIT undoWithdrawn();
}

void Navigator::undo()
{
    // Cleared before the call, so a second undo() does nothing and the callback can make a new
    // offer that stays.
    const auto onUndo = std::exchange(m_onUndo, nullptr);
    if (!onUndo)
        return;
    // Sent before the callback, so that it cannot withdraw an offer the callback makes.
    Q_EMIT undoWithdrawn();
    onUndo();
}
