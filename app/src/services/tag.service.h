#pragma once

#include "db/tags.db.h"
#include "globals/service.registry.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <optional>

// All tags of the shared library, loaded once per run, and the most used ones.
class TagService : public QObject, public Registered<TagService>
{
    Q_OBJECT

public:
    static constexpr int popularCount = 5;

    using QObject::QObject;

    // None until the first load has finished; in the server's order.
    const std::optional<QList<Tag>> &tags() const { return m_tags; }
    // The highest counts first; ties keep the server's order.
    const std::optional<QList<Tag>> &popularTags() const { return m_popularTags; }

    // A load is under way: callers that find no tags wait for its notice
    // instead of asking the server a second time.
    bool isLoading() const { return m_loading; }

    // Notifies at the start and at the end; a failed request leaves both lists
    // empty. The server's counts are kept as they are: nothing shows them
    // net of the user's own items.
    QCoro::Task<> loadTags();

Q_SIGNALS:
    void changed();

private:
    static QList<Tag> mostPopular(QList<Tag> tags);

    std::optional<QList<Tag>> m_tags;
    std::optional<QList<Tag>> m_popularTags;
    bool m_loading = false;
};
