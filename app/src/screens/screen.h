#pragma once

#include <QObject>
#include <QString>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class Navigator;
Q_MOC_INCLUDE("navigator.h")

// A screen or dialog on a navigator. The navigator owns it; once it is closed
// (popped, replaced or removed) `mounted` is false for good, so a delayed step
// that comes due afterwards can see that it must change nothing.
class Screen : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Screens are created by the route table")
    Q_PROPERTY(QString view READ view CONSTANT)
    Q_PROPERTY(bool mounted READ mounted NOTIFY mountedChanged)
    Q_PROPERTY(Navigator *navigator READ navigator CONSTANT)

public:
    // `view` is the QML file that presents the screen, relative to qml/.
    explicit Screen(QString view, QObject *parent = nullptr);

    QString view() const { return m_view; }
    bool mounted() const { return m_mounted; }
    // The navigator that shows this screen.
    Navigator *navigator() const;
    void setNavigator(Navigator *navigator);

    // Called by the navigator when the screen leaves the stack.
    void close();

Q_SIGNALS:
    void mountedChanged();

protected:
    // Stop timers, players and listeners here.
    virtual void onClose() {}

private:
    QString m_view;
    bool m_mounted = true;
    QPointer<QObject> m_navigator;
};
