#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <QQuickWindow>

class QQmlApplicationEngine;

// The root app object. The window builds a new one every time the dark-mode
// flag changes, so the whole interface takes the new theme at once.
class MyApp : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString initialRoute READ initialRoute CONSTANT)
    Q_PROPERTY(bool isDarkMode READ isDarkMode CONSTANT)
    Q_PROPERTY(int themeAnimationMs MEMBER themeAnimationMs CONSTANT)

public:
    explicit MyApp(QObject *parent = nullptr);
    ~MyApp() override;

    // Shows the initial route on the app navigator when it is still empty
    // (a rebuild keeps the screens already open) and drives the frame callbacks.
    Q_INVOKABLE void start(QQuickWindow *window);

    static constexpr int themeAnimationMs = 200;

    QString initialRoute() const { return m_initialRoute; }
    bool isDarkMode() const { return m_isDarkMode; }

private:
    static void reportFirstFrame();

    QString m_initialRoute;
    bool m_isDarkMode;
};

// Start-up: the core services, then the root view `mainView`. A failure is
// logged and shown in a message window (see showStartupFailure); the result
// is then false.
QCoro::Task<bool> startApplication(QQmlApplicationEngine &engine, QUrl mainView);

// A window that says the application could not start and why. It needs only
// QtQuick, so it comes up when the application's own views do not; null when
// even that fails. Closing it ends the application.
QQuickWindow *showStartupFailure(const QString &reason);
