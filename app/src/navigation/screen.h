#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class Navigator;
Q_MOC_INCLUDE("navigation/navigator.h")

// A screen or dialog on a navigator, which owns it. Once it is closed
// (finished, popped, replaced or removed) `mounted` is false for good; the
// object itself is released only after its view has gone.
//
// Lifetime rule: a coroutine of a screen takes `auto alive = guard();` before
// its first `co_await` and returns at once after any `co_await` where `!alive`.
// The guard holds a QPointer, so it never reads freed memory, and it is also
// false once the screen is closed but not yet released.
class Screen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are created by the route table")
    Q_PROPERTY(QString view READ view CONSTANT)
    Q_PROPERTY(bool mounted READ mounted NOTIFY mountedChanged)
    Q_PROPERTY(Navigator *navigator READ navigator CONSTANT)
    Q_PROPERTY(bool hasScreenBelow READ hasScreenBelow NOTIFY hasScreenBelowChanged)
    Q_PROPERTY(QList<QObject *> dialogs READ dialogs NOTIFY dialogsChanged)

public:
    class Guard
    {
    public:
        explicit Guard(const Screen *screen) : m_screen(screen) {}
        explicit operator bool() const { return m_screen && m_screen->mounted(); }

    private:
        QPointer<const Screen> m_screen;
    };

    // `view` is the QML file that presents the screen, relative to qml/.
    explicit Screen(QString view, QObject *parent = nullptr);

    QString view() const { return m_view; }
    bool mounted() const { return m_mounted; }
    Guard guard() const { return Guard(this); }

    // The navigator that shows this screen.
    Navigator *navigator() const;
    void setNavigator(Navigator *navigator);
    // A screen (not only dialogs) lies below this one: the back arrow shows.
    bool hasScreenBelow() const { return m_hasScreenBelow; }
    // The dialogs drawn above this screen and below the next one.
    QList<QObject *> dialogs() const { return m_dialogs; }

    // Leaves the navigator with `value`: pops this screen's own entry wherever
    // it is and completes the navigation that opened it. Nothing happens when
    // the screen has already left.
    Q_INVOKABLE void finish(const QVariant &value = {});

    // Called by the navigator.
    void close();
    void setPlacement(bool hasScreenBelow, QList<QObject *> dialogs);

Q_SIGNALS:
    void mountedChanged();
    void hasScreenBelowChanged();
    void dialogsChanged();

protected:
    // Stop timers, players and listeners here.
    virtual void onClose() {}

private:
    QString m_view;
    bool m_mounted = true;
    bool m_hasScreenBelow = false;
    QList<QObject *> m_dialogs;
    QPointer<QObject> m_navigator;
};
