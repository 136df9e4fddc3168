#pragma once

#include "db/tags.db.h"
#include "globals/service.registry.h"
#include "http/item.with.tags.h"
#include "navigation/navigator.h"

#include <QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>


// Every screen change of the app goes through here; `history` is a log of
// the routes asked for, not a mirror of the stack.
class NavService : public QObject, public Registered<NavService>
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(Navigator *navigator READ navigator CONSTANT)

public:
    // `routes` builds the screen of a route (the start-up wiring hands in the
    // route table). Not default-constructible, so QML takes the registered
    // instance from create().
    explicit NavService(Navigator::RouteBuilder routes, QObject *parent = nullptr);

    // The app navigator (the navigator key handed to the root app object).
    Navigator *navigator() { return &m_navigator; }
    const QStringList &history() const { return m_history; }
    std::optional<QString> previousRoute() const { return m_previousRoute; }

    QCoro::Task<QVariant> to(QString route, QVariant arguments = {});
    QCoro::Task<QVariant> toScreen(std::unique_ptr<Screen> screen);
    // The top screen gives way to the mode choice of `itemWithTags`.
    QCoro::Task<QVariant> replaceWith(ItemWithTags itemWithTags);
    QCoro::Task<> toAndRemoveAll();
    // Screens leave with Screen::finish, which takes the same history step.
    Q_INVOKABLE void back(const QVariant &value = {});
    void backUntil();
    // Back to the root screen, then the tag's screen inside the Browse tab.
    void toBrowseTag(const Tag &tag);

private:
    bool isMounted() const { return m_navigator.mounted(); }
    void rememberPrevious();
    void forgetLast();
    void _debug(const std::optional<QString> &target);

    Navigator m_navigator;
    QStringList m_history{QStringLiteral("/practiceScreen")};
    std::optional<QString> m_previousRoute;
};
