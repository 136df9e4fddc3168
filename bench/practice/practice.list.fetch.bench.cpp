#include "blocking_wait.h"
#include "client_fixture.h"
#include "db.fixture.h"
#include "log_capture.h"
#include "test_server.h"

#include "http/cookie.jar.h"
#include "http/http.item.h"
#include "http/http.tag.h"
#include "http/http.user.h"
#include "services/practice.service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int entries = 1000;
constexpr int rounds = 5;

// Distinct Proverbs verses: every chapter up to 28 has at least 18.
QString passage(int n)
{
    return u"Proverbs %1:%2"_s.arg(n / 18 + 1).arg(n % 18 + 1);
}

Tag tagNamed(const QList<Tag> &tags, const QString &title)
{
    const auto it = std::find_if(tags.cbegin(), tags.cend(), [&](const Tag &t) { return t.title() == title; });
    return it == tags.cend() ? Tag() : *it;
}

bool seedServer(TestServer &server, const QNetworkCookie &cookie)
{
    const QList<Tag> tags = blockingWait(HttpTag::get());
    const Tag bible = tagNamed(tags, u"Bible"_s);
    const Tag poetry = tagNamed(tags, u"Poetry"_s);
    const QString stamp = u"2024-05-01T09:30:12Z"_s;
    for (int n = 0; n < entries; ++n) {
        const bool scripture = n % 2 == 0;
        const ItemWithTags draft{scripture ? Item(0, passage(n / 2), u"KJV"_s, stamp, 0)
                                           : Item(0, u"Text %1"_s.arg(n), u"Plain text number %1, to be learnt."_s.arg(n), stamp, 0),
                                 {scripture ? bible : poetry}, {}, {}};
        const std::optional<ItemWithTags> created = blockingWait(HttpItem::create(draft));
        if (!created)
            return false;
        if (server.request("POST", u"practice/Create"_s, QByteArray::number(created->item.id()), cookie).status != 200)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    TestServer server;
    if (!server.start())
        return 1;
    startClient(server.baseUrl());
    const QString email = u"bench@example.org"_s;
    blockingWait(HttpUser::emailAuthLink(email));
    blockingWait(HttpUser::authenticate(email, server.latestCode(email)));
    const QList<QNetworkCookie> cookies = cookieJar().cookiesForUrl(server.baseUrl());
    if (cookies.isEmpty() || !seedServer(server, cookies.first())) {
        std::fprintf(stdout, "could not seed the server\n");
        return 1;
    }

    QList<qint64> times;
    qsizetype requests = 0;
    qsizetype listed = 0;
    for (int round = 0; round < rounds; ++round) {
        startRun();
        LogCapture log;
        PracticeService service;
        QElapsedTimer timer;
        timer.start();
        listed = blockingWait(service.getAll()).size();
        times.append(timer.elapsed());
        const QStringList messages = log.messages();
        requests = std::count_if(messages.cbegin(), messages.cend(),
                                 [](const QString &m) { return m.startsWith(u"auth: "_s) || m.startsWith(u"anonymous: "_s); });
        if (column(u"SELECT count(*) FROM items"_s).value(0).toInt() != entries) {
            std::fprintf(stdout, "the local store does not hold the list\n");
            return 1;
        }
    }
    std::sort(times.begin(), times.end());
    std::fprintf(stdout, "practice list: %lld entries (%d passages), %lld HTTP requests per fresh run\n",
                 qint64(listed), entries / 2, qint64(requests));
    std::fprintf(stdout, "fresh run to list in memory and in db.sqlite: median %lld ms, best %lld ms, worst %lld ms (%d runs)\n",
                 times[rounds / 2], times.first(), times.last(), rounds);
    return 0;
}
