#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QQuickWindow>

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
    QString m_initialRoute;
    bool m_isDarkMode;
};
