#pragma once

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The user menu of the title bar: "profile", "settings", "import", "export" or
// "logout".
class UserMenu : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    static UserMenu *create(QQmlEngine *, QJSEngine *) { return new UserMenu; }

    Q_INVOKABLE void choose(const QString &value);

private:
    // Asks first when changes wait for the server; signing out deletes them
    // with the rest of the user's state on this computer.
    static QCoro::Task<> signOut();
};
