/*
 * Loads the tags and derives the most used ones from the same answer, with changed() sent before
 * and after. A load that fails with no tags at hand is tried again when another request succeeds
 * for a signed-in user.
 */
#include "tag.service.h"

#include "globals/dev.global.h"
#include "http/http.client.h"
#include "http/http.tag.h"
#include "services/authenticated.service.h"

#include <QPointer>
#include <algorithm>

TagService::TagService(QObject *parent)
    : QObject(parent)
{
    connect(&httpClient(), &HttpClient::requestSucceeded, this, [this] {
        // Signed out, the sign-in requests succeed too: nothing else is asked then.
        if (m_failed && !m_loading && AuthenticatedService::signedIn())
            loadTags();
    });
}

QCoro::Task<> TagService::loadTags()
{
    if (m_loading)
        co_return;
    // Set before the signal, so a listener that calls loadTags() from changed() returns at once.
    m_loading = true;
    Q_EMIT changed();
    const QPointer<TagService> self(this);
    std::optional<QList<Tag>> received;
    try {
        received = co_await HttpTag::get();
    } catch (const std::exception &error) {
        d(QStringLiteral("loading the tags failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self) // only a test outlives its services
        co_return;
    m_loading = false;
    // A failed reload keeps the earlier tags and does not count as a failure.
    m_failed = !received && !m_tags;
    if (received) {
        // Derived first, because the next line moves the list away.
        m_popularTags = mostPopular(*received);
        m_tags = std::move(received);
    }
    Q_EMIT changed();
}

QList<Tag> TagService::mostPopular(QList<Tag> tags)
{
    std::stable_sort(tags.begin(), tags.end(), [](const Tag &a, const Tag &b) { return a.count() > b.count(); });
    if (tags.size() > popularCount)
        tags.resize(popularCount);
    return tags;
}
