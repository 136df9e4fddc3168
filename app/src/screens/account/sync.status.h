#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// What the title bar says about changes not yet on the server: nothing when
// all are there, "Saving…" while sending, "N changes waiting" otherwise.
class SyncStatus : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int waiting READ waiting NOTIFY changed)
    Q_PROPERTY(bool sending READ sending NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(QString details READ details NOTIFY changed)

public:
    explicit SyncStatus(QObject *parent = nullptr);
    static SyncStatus *create(QQmlEngine *, QJSEngine *) { return new SyncStatus; }

    int waiting() const;
    bool sending() const;
    QString text() const;
    QString details() const;

    Q_INVOKABLE void tryNow();

Q_SIGNALS:
    void changed();
};
