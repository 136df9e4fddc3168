/*
 * Moves between screens and keeps a list of route names beside the navigator's own stack. The
 * opening calls build the screen, update the history and then await the navigator, whose result
 * goes to the caller. m_previousRoute is taken from the end of the history before the history
 * changes, so it names the screen being left. Calls that check isMounted() do nothing while it is
 * false.
 */
#include "nav.service.h"

#include "app.state.h"
#include "globals/dev.global.h"
#include "helpers/frame.scheduler.h"

namespace {
const QString rootRoute = QStringLiteral("/rootScreen");
const QString practiceRoute = QStringLiteral("/practiceScreen");
}

NavService::NavService(Navigator::RouteBuilder routes, QObject *parent)
    : QObject(parent)
    , m_navigator(std::move(routes))
{
    // Makes the same history step as back() when the navigator reports a finished screen, so the
    // hook has to remember before it forgets.
    m_navigator.setFinishHook([this](Screen *) {
        rememberPrevious();
        forgetLast();
        _debug(std::nullopt);
    });
}

void NavService::rememberPrevious()
{
    // Must run before the history is changed; on an empty history there is no previous route.
    m_previousRoute = m_history.isEmpty() ? std::nullopt : std::optional(m_history.last());
}

void NavService::forgetLast()
{
    if (!m_history.isEmpty())
        m_history.removeLast();
}

void NavService::_debug(const std::optional<QString> &target)
{
    if (target)
        d(QStringLiteral("going to: ") + *target, DebugName::nav);
    d(QStringLiteral("history: [") + m_history.join(QStringLiteral(", ")) + QLatin1Char(']'), DebugName::nav);
    d(QStringLiteral("previousRoute: ") + m_previousRoute.value_or(QStringLiteral("null")), DebugName::nav);
}

QCoro::Task<QVariant> NavService::to(QString route, QVariant arguments)
{
    if (!isMounted())
        co_return QVariant();
    // Built before the history is touched, so an unknown route leaves no entry behind.
    auto screen = m_navigator.build(route, arguments);
    if (!screen) {
        d(QStringLiteral("no screen for route ") + route, DebugName::nav);
        co_return QVariant();
    }
    rememberPrevious();
    m_history.append(route);
    _debug(route);
    co_return co_await m_navigator.push(route, std::move(screen));
}

QCoro::Task<QVariant> NavService::toScreen(std::unique_ptr<Screen> screen)
{
    if (!isMounted())
        co_return QVariant();
    // A screen passed in directly has no route, so its class name stands in the history. It must
    // be read before the screen is moved away.
    const QString name = QString::fromUtf8(screen->metaObject()->className());
    rememberPrevious();
    m_history.append(name);
    _debug(name);
    co_return co_await m_navigator.push(name, std::move(screen));
}

QCoro::Task<QVariant> NavService::replaceWith(ItemWithTags itemWithTags)
{
    if (!isMounted())
        co_return QVariant();
    auto screen = m_navigator.build(practiceRoute, QVariant::fromValue(itemWithTags));
    if (!screen) {
        d(QStringLiteral("no screen for route ") + practiceRoute, DebugName::nav);
        co_return QVariant();
    }
    rememberPrevious();
    // The new entry takes the place of the old one, so the history keeps its length, as the stack
    // does when its top is replaced.
    forgetLast();
    m_history.append(practiceRoute);
    _debug(practiceRoute);
    co_return co_await m_navigator.replaceTop(practiceRoute, std::move(screen));
}

QCoro::Task<> NavService::toAndRemoveAll()
{
    if (!isMounted())
        co_return;
    rememberPrevious();
    // Reset to the root alone, to match a stack from which everything else is removed.
    m_history = QStringList{rootRoute};
    _debug(rootRoute);
    co_await m_navigator.pushAndRemoveAll(rootRoute, m_navigator.build(rootRoute, {}));
}

void NavService::back(const QVariant &value)
{
    if (!isMounted() || !m_navigator.canPop())
        return;
    // Dialogs never enter the history, so closing one takes no step in it.
    if (m_navigator.dialogs().contains(m_navigator.top())) {
        m_navigator.pop(value);
        return;
    }
    // From [/rootScreen, /practiceScreen], going back leaves [/rootScreen] with /practiceScreen as
    // the previous route. In the other order the previous route would be /rootScreen.
    rememberPrevious();
    forgetLast();
    _debug(std::nullopt);
    m_navigator.pop(value);
}

void NavService::backUntil()
{
    if (!isMounted())
        return;
    rememberPrevious();
    // Drops entries down to the last root entry, which stays; without one the history ends up
    // empty.
    while (!m_history.isEmpty() && m_history.last() != rootRoute)
        m_history.removeLast();
    _debug(rootRoute);
    m_navigator.popUntil(rootRoute);
}

void NavService::toBrowseTag(const Tag &tag)
{
    rememberPrevious();
    // backUntil() remembers the last entry before it trims the history, so the tag ends up as the
    // previous route and not in the history.
    m_history.append(tag.toString());
    _debug(tag.toString());
    backUntil();
    // The tab and the tag are set only after a frame has been drawn following the return to the
    // root. The tag is captured by value because the callback outlives this call.
    afterNextFrame([tag] {
        AppState::g().setSelectedTab(0);
        AppState::g().setPendingTagNavigation(tag);
    });
}
