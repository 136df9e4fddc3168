#pragma once

// What a mode screen needs around it: a fresh run of the store, the practice
// service against a fault server whose practice list is empty, and the app
// navigator showing the root screen.
#include "blocking_wait.h"
#include "db.fixture.h"
#include "fault_server.h"
#include "shell.fixture.h"

#include "db/database.h"
#include "db/practicechanges.db.h"
#include "http/http.client.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

class ModeFixture
{
public:
    // Once per test program.
    bool start()
    {
        if (!m_server.listen())
            return false;
        m_server.answer("practice/Get", FaultServer::response(200, "[]"));
        blockingWait(initHttpClient());
        httpClient().setBaseUrl(m_server.baseUrl());
        blockingWait(initDatabase());
        return true;
    }

    // Before each test.
    void newRun()
    {
        startShell();
        startRun();
        m_server.clearRequests();
        gi.registerSingleton(std::make_unique<PracticeService>());
        stack().push(QStringLiteral("/rootScreen"), stack().build(QStringLiteral("/rootScreen"), {}));
        // The Practice tab's first load ends before the test goes on, so no
        // reply arrives for a service the next run has replaced.
        blockingWait(PracticeService::g().getAll());
    }

    void closeScreens() { stack().closeAll(); }

    void end()
    {
        gi.reset();
        closeDatabase();
    }

    static Navigator &stack() { return *NavService::g().navigator(); }

    static ItemWithTags itemOf(qint64 id, const QString &content)
    {
        const QString stamp = QStringLiteral("2024-05-01T09:30:12");
        return ItemWithTags{Item(id, QStringLiteral("Item %1").arg(id), content, stamp, 0),
                            {Tag(3, QStringLiteral("Comfort"), stamp, 0, 1)}, {}, {}};
    }

    // An item on the practice list, so it has a schedule to grade.
    static ItemWithTags listed(qint64 id, const QString &content)
    {
        const ItemWithTags item = itemOf(id, content);
        blockingWait(PracticeService::g().add(item, false));
        return item;
    }

    // Opens a mode screen above the root screen, as the mode choice does.
    template<typename S>
    static S *open(std::unique_ptr<S> screen)
    {
        S *raw = screen.get();
        NavService::g().toScreen(std::move(screen));
        return raw;
    }

    // The grades journalled so far.
    static QList<int> gradesGiven()
    {
        const auto rows = blockingWait(db().run([](SqlConnection &connection) {
            return connection.select(QStringLiteral("SELECT * FROM practice_changes"), {}, PracticeChanges::read);
        }));
        QList<int> grades;
        for (const PracticeChange &row : rows)
            grades << row.schedule().grade;
        return grades;
    }

    // The grade events the server was sent, in order.
    QList<QJsonObject> gradesSent() const
    {
        QList<QJsonObject> events;
        for (const FaultServer::Request &request : m_server.requests()) {
            if (request.path == "practice/Grade")
                events.append(QJsonDocument::fromJson(request.body).object());
        }
        return events;
    }

private:
    FaultServer m_server;
};
