#pragma once

#include "screens/screen.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

// Emitted once, when an entry leaves the stack.
class NavEntryClosed : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void closed(const QVariant &result);
};

// A stack of screens and dialogs, top last. It owns its entries; a view
// (NavigatorView.qml) mirrors it and marks it mounted while it is shown.
class Navigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the navigation service and the root screen")
    Q_PROPERTY(bool mounted READ mounted NOTIFY mountedChanged)
    Q_PROPERTY(QList<QObject *> screens READ screens NOTIFY stackChanged)
    Q_PROPERTY(QList<QObject *> dialogs READ dialogs NOTIFY stackChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY stackChanged)

public:
    enum class Kind { screen, dialog };

    explicit Navigator(QObject *parent = nullptr);
    ~Navigator() override;

    bool mounted() const { return m_mounted; }
    void setMounted(bool mounted);
    // A view shows this navigator from attach to detach. During a theme
    // rebuild the new view may attach before the old one detaches.
    Q_INVOKABLE void attachView() { setMounted(++m_views > 0); }
    Q_INVOKABLE void detachView() { setMounted(--m_views > 0); }

    // Completes with the value the entry is popped with (null when removed otherwise).
    QCoro::Task<QVariant> push(QString route, std::unique_ptr<Screen> screen, Kind kind = Kind::screen);
    QCoro::Task<QVariant> pushAndRemoveAll(QString route, std::unique_ptr<Screen> screen);
    // Closes the top entry when there is more than one.
    Q_INVOKABLE bool pop(const QVariant &result = {});
    // Closes the given entry if it is on top (a dialog closing itself).
    bool popEntry(Screen *screen, const QVariant &result);
    // Closes entries from the top until the top one was opened as `route`.
    void popUntil(const QString &route);

    bool canPop() const { return m_entries.size() > 1; }
    int depth() const { return int(m_entries.size()); }
    Screen *top() const;
    QString topRoute() const;
    QList<QObject *> screens() const;
    QList<QObject *> dialogs() const;

Q_SIGNALS:
    void mountedChanged();
    void stackChanged();
    void snackbarRequested(const QString &message);

private:
    struct Entry
    {
        QString route;
        std::unique_ptr<Screen> screen;
        Kind kind;
        std::shared_ptr<NavEntryClosed> closed;
    };
    QCoro::Task<QVariant> waitUntilClosed(std::shared_ptr<NavEntryClosed> closed);
    void closeEntry(Entry &entry, const QVariant &result);

    std::vector<Entry> m_entries;
    bool m_mounted = false;
    int m_views = 0;
};

