#pragma once

#include <QObject>
#include <QString>
#include <QThread>
#include <chrono>
#include <memory>

class QLockFile;
class QWindow;

// One running window per data folder. The process that gets the folder holds
// a lock file in it for its whole run and listens on a local socket named
// after the folder; a later start on the same folder asks that process to
// raise its window and ends, before it opens any store there.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Claim {
        held,       // this process has the folder
        handedOver, // the process that has it raises its window
        unanswered, // another live process has it but did not answer
        failed,     // the lock could not be taken or checked
    };

    // What a later start asks of the process that has the folder.
    enum class Ask {
        raise,  // its window to the front
        review, // that, and the review of what is due
    };

    explicit SingleInstance(QString dataFolder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the folder, or hands the start over to the process holding it.
    // A lock left by a process that is gone is taken over. Waits at most
    // `wait` for the holder's answer.
    Claim claim(Ask ask = Ask::raise, std::chrono::milliseconds wait = std::chrono::seconds(1));

    QString lockPath() const;
    // Short and per user: a hash of the user and the folder, in the user's
    // runtime folder when there is one.
    static QString socketName(const QString &dataFolder);

    // Shows the application's windows (restored if minimised), brings them
    // to the front and asks for the keyboard focus.
    static void raiseWindows();

Q_SIGNALS:
    // A later start asked for the window; emitted on the thread that owns this object.
    void raiseRequested();
    // A later start asked for the review as well (after raiseRequested).
    void reviewRequested();

private:
    bool listen();
    bool askHolder(Ask ask, std::chrono::milliseconds wait);

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    // The socket is served on its own thread, so a start-up that keeps the
    // window's thread busy (loading the views) still answers at once.
    QThread m_listenerThread;
    QObject *m_listener = nullptr; // lives on m_listenerThread
};
