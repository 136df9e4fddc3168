#pragma once

#include "http/item.with.tags.h"
#include "passage.reference.h"

#include <QList>
#include <QString>
#include <optional>

// A Bible passage typed into Browse's search, to be put on the practice list
// in one step.
class QuickAdd
{
public:
    static inline const QString defaultVersion = QStringLiteral("KJV");

    // The passage the text names, in the version written at its end or the
    // default one; none when the text is not a reference.
    static std::optional<QuickAdd> of(const QString &typed);

    // "John 3:16 (KJV)".
    QString name() const;
    const QString &version() const { return m_version; }
    // "Add John 3:16 (KJV) to practice".
    QString label() const;
    // A new item for the passage, tagged "Bible" (the library's tag when
    // `known` has it).
    ItemWithTags item(const QList<Tag> &known) const;
    bool isItem(const Item &item) const;

private:
    QString m_reference;
    QString m_version;
};
