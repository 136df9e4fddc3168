#pragma once

#include "screen.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <vector>

// Emitted once, when an entry leaves the stack.
class NavEntryClosed : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void closed(const QVariant &result);
};

// A stack of screens and dialogs, top last. It owns its entries and builds
// screens from route names through its own route builder. A view
// (NavigatorView.qml) mirrors it: each screen is a page, and the dialogs above
// a screen are drawn on that page, so a screen opened later covers them.
// A closed entry is released once its view reports it gone, or at once when
// no view is attached.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the navigation service and the Browse tab")
    Q_PROPERTY(bool mounted READ mounted NOTIFY mountedChanged)
    Q_PROPERTY(QList<QObject *> screens READ screens NOTIFY stackChanged)
    Q_PROPERTY(QList<QObject *> looseDialogs READ looseDialogs NOTIFY stackChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY stackChanged)

public:
    enum class Kind { screen, dialog };
    // The screen of a route, or null for a route this navigator does not serve.
    using RouteBuilder = std::function<std::unique_ptr<Screen>(const QString &route, const QVariant &arguments)>;
    // Runs before a screen finishes itself (the app navigator keeps its history there).
    using FinishHook = std::function<void(Screen *screen)>;

    explicit Navigator(RouteBuilder builder, QObject *parent = nullptr);
    ~Navigator() override;

    bool mounted() const { return m_mounted; }
    void setMounted(bool mounted);
    // A view shows this navigator from attach to detach. During a theme
    // rebuild the new view may attach before the old one detaches.
    Q_INVOKABLE void attachView();
    Q_INVOKABLE void detachView();
    // The view no longer shows `screen`; a closed screen may now go.
    Q_INVOKABLE void releaseScreen(QObject *screen);

    void setFinishHook(FinishHook hook) { m_finishHook = std::move(hook); }
    std::unique_ptr<Screen> build(const QString &route, const QVariant &arguments) const;

    // Each completes with the value the entry is closed with (null when it is
    // removed otherwise, or when nothing could be opened).
    QCoro::Task<QVariant> to(QString route, QVariant arguments = {});
    QCoro::Task<QVariant> push(QString route, std::unique_ptr<Screen> screen, Kind kind = Kind::screen);
    QCoro::Task<QVariant> pushAndRemoveAll(QString route, std::unique_ptr<Screen> screen);
    QCoro::Task<QVariant> replaceTop(QString route, std::unique_ptr<Screen> screen);
    // Closes the top entry when there is more than one.
    Q_INVOKABLE bool pop(const QVariant &result = {});
    // Closes the entry of `screen`, wherever it is.
    bool remove(Screen *screen, const QVariant &result);
    // As remove, after the finish hook: a screen leaving by itself.
    bool finish(Screen *screen, const QVariant &result);
    // Closes entries from the top until the top one was opened as `route`.
    void popUntil(const QString &route);
    // Closes every entry, top first.
    void closeAll();

    bool contains(const Screen *screen) const;
    bool canPop() const { return m_entries.size() > 1; }
    int depth() const { return int(m_entries.size()); }
    Screen *top() const;
    QString topRoute() const;
    // The route of the entry at `index` from the bottom; empty when there is none.
    QString routeAt(int index) const;
    QList<QObject *> screens() const;
    // Dialogs with no screen below them.
    QList<QObject *> looseDialogs() const;
    // Every dialog on the stack, bottom first.
    QList<QObject *> dialogs() const;

Q_SIGNALS:
    void mountedChanged();
    void stackChanged();
    void snackbarRequested(const QString &message);
    // A message bar with an "Undo" button (and Ctrl+Z) until it is withdrawn.
    void undoOffered(const QString &message);
    void undoWithdrawn();

public:
    // The bar shows until withdrawUndo() or undo(); `onUndo` runs once, on undo().
    void offerUndo(const QString &message, std::function<void()> onUndo);
    void withdrawUndo();
    Q_INVOKABLE void undo();

private:
    std::function<void()> m_onUndo;

    struct Entry
    {
        QString route;
        std::unique_ptr<Screen> screen;
        Kind kind;
        std::shared_ptr<NavEntryClosed> closed;
    };
    static QCoro::Task<QVariant> waitUntilClosed(std::shared_ptr<NavEntryClosed> closed);
    QCoro::Task<QVariant> append(QString route, std::unique_ptr<Screen> screen, Kind kind);
    void closeEntries(std::vector<Entry> entries, const QVariant &result);
    void changed();
    void releaseClosed();

    RouteBuilder m_builder;
    FinishHook m_finishHook;
    std::vector<Entry> m_entries;
    // Closed screens whose view may still show them.
    std::vector<std::unique_ptr<Screen>> m_closing;
    bool m_mounted = false;
    int m_views = 0;
};
