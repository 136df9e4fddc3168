#pragma once

#include <QHttpServerResponse>

class Database;

// "/health" for a load balancer or a supervisor: 200 while the database
// answers, 503 while it does not. The body names the database's engine
// and state, and while down the same "error" as the API's 503; the real
// reason goes to the log only, once per change of state.
class Health
{
public:
    explicit Health(const Database &database);

    QHttpServerResponse answer();

private:
    const Database &m_database;
    bool m_up = true;
};
