#include "tag.service.h"

#include "http/http.tag.h"

#include <algorithm>

QCoro::Task<> TagService::loadTags()
{
    m_loading = true;
    Q_EMIT changed();
    const QList<Tag> received = co_await HttpTag::get();
    m_loading = false;
    m_popularTags = mostPopular(received);
    m_tags = received;
    Q_EMIT changed();
}

QList<Tag> TagService::mostPopular(QList<Tag> tags)
{
    std::stable_sort(tags.begin(), tags.end(), [](const Tag &a, const Tag &b) { return a.count() > b.count(); });
    if (tags.size() > popularCount)
        tags.resize(popularCount);
    return tags;
}
