#include "tag.service.h"

#include "globals/dev.global.h"
#include "http/http.tag.h"

#include <QPointer>
#include <algorithm>

QCoro::Task<> TagService::loadTags()
{
    m_loading = true;
    Q_EMIT changed();
    const QPointer<TagService> self(this);
    QList<Tag> received;
    try {
        received = co_await HttpTag::get();
    } catch (const std::exception &error) {
        // Served as a failed request: empty lists, so no screen waits for ever.
        d(QStringLiteral("loading the tags failed: ") + QString::fromUtf8(error.what()));
    }
    if (!self) // only a test outlives its services
        co_return;
    m_loading = false;
    m_popularTags = mostPopular(received);
    m_tags = std::move(received);
    Q_EMIT changed();
}

QList<Tag> TagService::mostPopular(QList<Tag> tags)
{
    std::stable_sort(tags.begin(), tags.end(), [](const Tag &a, const Tag &b) { return a.count() > b.count(); });
    if (tags.size() > popularCount)
        tags.resize(popularCount);
    return tags;
}
