#pragma once

// A signed-in user whose server-side practice list holds 1,000 items, half
// KJV passages (each a different verse) and half plain texts.
#include "blocking_wait.h"
#include "test_server.h"

#include "http/cookie.jar.h"
#include "http/http.client.h"
#include "http/http.item.h"
#include "http/http.tag.h"
#include "http/http.user.h"
#include "services/authenticated.service.h"

#include <algorithm>

namespace bench {

using namespace Qt::StringLiterals;

constexpr int entries = 1000;

// Distinct Proverbs verses: every chapter up to 28 has at least 18.
inline QString passage(int n)
{
    return u"Proverbs %1:%2"_s.arg(n / 18 + 1).arg(n % 18 + 1);
}

inline Tag tagNamed(const QList<Tag> &tags, const QString &title)
{
    const auto it = std::find_if(tags.cbegin(), tags.cend(), [&](const Tag &t) { return t.title() == title; });
    return it == tags.cend() ? Tag() : *it;
}

inline bool seedServer(TestServer &server, const QNetworkCookie &cookie)
{
    const QList<Tag> tags = blockingWait(HttpTag::get()).value();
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

// Signs `email` in through the session service, as the code screen does.
inline bool signIn(TestServer &server, const QString &email)
{
    blockingWait(HttpUser::emailAuthLink(email));
    return blockingWait(AuthenticatedService::g().signIn(email, server.latestCode(email))).data.has_value();
}

// Signs in and fills the user's list on the server.
inline bool signInAndSeed(TestServer &server, const QString &email)
{
    if (!signIn(server, email))
        return false;
    const QList<QNetworkCookie> cookies = cookieJar().cookiesForUrl(server.baseUrl());
    return !cookies.isEmpty() && seedServer(server, cookies.first());
}

} // namespace bench
