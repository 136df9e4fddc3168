#pragma once

#include "db/tags.db.h"
#include "service.registry.h"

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

    bool isLoading() const { return m_loading; }

    // Notifies at the start and at the end; a failed request leaves both lists empty.
    QCoro::Task<> loadTags();

    static QList<Tag> mostPopular(QList<Tag> tags);

Q_SIGNALS:
    void changed();

private:
    std::optional<QList<Tag>> m_tags;
    std::optional<QList<Tag>> m_popularTags;
    bool m_loading = false;
};
