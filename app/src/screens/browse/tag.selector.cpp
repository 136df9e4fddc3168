/*
 * Suggests tags for typed text and works out the next selection when one is chosen, typed or
 * removed. The static functions hold the rules and return new lists; the object feeds them its
 * query, its selection and the tag service's tags. A user's action never changes the selection
 * here: it goes out through report(), and m_selected follows only when the caller sets it again.
 * Each change of query, selection, permission to create or known tags ends in refresh(), which
 * rebuilds the suggestions. Row numbers count the leading action first, when there is one.
 */
#include "tag.selector.h"

#include "helpers/frame.scheduler.h"
#include "services/tag.service.h"

#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>
#include <algorithm>

namespace {

bool sameTitle(const Tag &tag, const QString &title)
{
    // Titles that differ only in case are the same tag: "Love" equals "love".
    return tag.title().toLower() == title.toLower();
}

bool hasTitle(const QList<Tag> &tags, const QString &title)
{
    return std::any_of(tags.cbegin(), tags.cend(), [&](const Tag &t) { return sameTitle(t, title); });
}

bool hasId(const QList<Tag> &tags, qint64 id)
{
    return std::any_of(tags.cbegin(), tags.cend(), [&](const Tag &t) { return t.id() == id; });
}

QList<Tag> toTags(const QVariantList &list)
{
    QList<Tag> tags;
    for (const QVariant &value : list) {
        // Entries that do not hold a Tag are dropped silently, so the result can be shorter than
        // the input.
        if (value.canConvert<Tag>())
            tags.append(value.value<Tag>());
    }
    return tags;
}

QVariantList toVariants(const QList<Tag> &tags)
{
    QVariantList list;
    for (const Tag &tag : tags)
        list.append(QVariant::fromValue(tag));
    return list;
}

} // namespace

TagSelector::TagSelector(QObject *parent)
    : QObject(parent)
{
    // Without the service allTags() is empty, and only new tags can be suggested.
    if (!gi.isRegistered<TagService>())
        return;
    TagService &service = TagService::g();
    connect(&service, &TagService::changed, this, [this] {
        // Emitted even if the suggestions turn out the same, because `loading` depends on the
        // service and is notified by this signal.
        Q_EMIT tagsChanged();
        refresh();
    });
    if (!service.tags() && !service.isLoading())
        service.loadTags();
}

QList<Tag> TagSelector::suggestions(const QString &text, const QList<Tag> &all, const QList<Tag> &selected,
                                    bool allowCreate)
{
    const QString query = text.trimmed();
    if (query.isEmpty())
        return {};
    QList<Tag> found;
    for (const Tag &tag : all) {
        if (tag.title().toLower().contains(query.toLower()) && !hasId(selected, tag.id()))
            found.append(tag);
    }
    // The new tag comes last, and only when no tag bears exactly this title. With "Love" known,
    // "lov" offers Love and then a new "lov", while "love" offers Love alone.
    if (allowCreate && !hasTitle(all, query) && !hasTitle(selected, query))
        found.append(newTag(query));
    return found;
}

std::optional<QList<Tag>> TagSelector::choosing(const QList<Tag> &selected, const Tag &tag)
{
    // A new tag of the same title counts as the existing tag too: one name, one tag.
    const bool already = tag.id() == 0 ? hasTitle(selected, tag.title())
                                       : hasId(selected, tag.id())
                                             || std::any_of(selected.cbegin(), selected.cend(), [&](const Tag &t) {
                                                    // A tag created in this selection still has id 0, so
                                                    // only its title can show that it and a library tag
                                                    // are the same.
                                                    return t.id() == 0 && sameTitle(t, tag.title());
                                                });
    if (already)
        return std::nullopt;
    QList<Tag> next = selected;
    next.append(tag);
    return next;
}

std::optional<QList<Tag>> TagSelector::submitting(const QList<Tag> &selected, const QString &text,
                                                  const QList<Tag> &all)
{
    static const QRegularExpression separators(QStringLiteral("[,\\s]+"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QList<Tag> taken;
    // A space separates as well as a comma: "fear not, hope" gives three tags. A comma at either
    // end leaves an empty piece, which is skipped below.
    for (QString piece : trimmed.split(separators)) {
        piece = piece.trimmed();
        // A piece named twice in one go is taken once.
        if (piece.isEmpty() || hasTitle(selected, piece) || hasTitle(taken, piece))
            continue;
        // A known tag is taken with its id and its own spelling, so typing "LOVE" selects "Love"
        // instead of creating a second one.
        const auto existing = std::find_if(all.cbegin(), all.cend(), [&](const Tag &t) { return sameTitle(t, piece); });
        taken.append(existing != all.cend() ? *existing : newTag(piece));
    }
    if (taken.isEmpty())
        return std::nullopt;
    return selected + taken;
}

QList<Tag> TagSelector::removing(const QList<Tag> &selected, const Tag &tag)
{
    QList<Tag> next = selected;
    // The id alone is not enough: new tags share id 0, and removing one would remove them all.
    next.removeIf([&](const Tag &t) { return t.id() == tag.id() && t.title() == tag.title(); });
    return next;
}

QString TagSelector::chipKey(const Tag &tag)
{
    // The title is part of the key because new tags share id 0; a new "hope" becomes
    // "selected_0_hope".
    return QStringLiteral("selected_") + QString::number(tag.id()) + QLatin1Char('_') + tag.title();
}

QString TagSelector::displayText(const Tag &suggestion)
{
    if (suggestion.id() == 0)
        return QStringLiteral("Add new \"") + suggestion.title() + QLatin1Char('"');
    return suggestion.title();
}

Tag TagSelector::newTag(const QString &title)
{
    // Id 0 marks a tag the library does not have yet; choosing(), displayText() and
    // suggestionsList() tell new tags by it.
    return Tag(0, title, QString(), 0, 0);
}

QVariantList TagSelector::selectedTagsList() const
{
    return toVariants(m_selected);
}

void TagSelector::setSelectedTags(const QVariantList &tags)
{
    setSelectedTags(toTags(tags));
}

void TagSelector::setSelectedTags(const QList<Tag> &tags)
{
    // A caller that hands back the same selection causes no signal and no rebuild.
    if (m_selected == tags)
        return;
    m_selected = tags;
    Q_EMIT selectedTagsChanged();
    refresh();
}

void TagSelector::setAllowCreate(bool allowCreate)
{
    if (m_allowCreate == allowCreate)
        return;
    m_allowCreate = allowCreate;
    Q_EMIT allowCreateChanged();
    refresh();
}

void TagSelector::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
    // Runs after queryChanged, so a handler called directly by that signal still sees the
    // suggestions for the old text.
    refresh();
}

QVariantList TagSelector::chips() const
{
    QVariantList list;
    for (const Tag &tag : m_selected)
        list.append(QVariantMap{{QStringLiteral("title"), tag.title()}, {QStringLiteral("key"), chipKey(tag)}});
    return list;
}

QVariantList TagSelector::suggestionsList() const
{
    QVariantList list;
    // The leading action takes row 0 and moves each tag down by one; rowCount(), choose() and the
    // highlight count the same way.
    if (!m_leading.isEmpty())
        list.append(QVariantMap{{QStringLiteral("text"), m_leading},
                                {QStringLiteral("isNew"), true},
                                {QStringLiteral("isLeading"), true}});
    for (const Tag &tag : m_suggestions)
        list.append(QVariantMap{{QStringLiteral("text"), displayText(tag)},
                                {QStringLiteral("isNew"), tag.id() == 0},
                                {QStringLiteral("isLeading"), false}});
    return list;
}

void TagSelector::setLeadingSuggestion(const QString &text)
{
    if (m_leading == text)
        return;
    m_leading = text;
    // Rows may shift when the action appears or goes, and the old number could then point at
    // another entry.
    m_highlighted = -1;
    Q_EMIT suggestionsChanged();
}

int TagSelector::rowCount() const
{
    return int(m_suggestions.size()) + (m_leading.isEmpty() ? 0 : 1);
}

bool TagSelector::loading() const
{
    return gi.isRegistered<TagService>() && !TagService::g().tags() && !TagService::g().failed();
}

QList<Tag> TagSelector::allTags() const
{
    if (!gi.isRegistered<TagService>())
        return {};
    return TagService::g().tags().value_or(QList<Tag>());
}

void TagSelector::refresh()
{
    const QList<Tag> next = suggestions(m_query, allTags(), m_selected, m_allowCreate);
    // An unchanged list keeps the highlight; a different one drops it below, since its row may now
    // hold another tag.
    if (next == m_suggestions)
        return;
    m_suggestions = next;
    m_highlighted = -1;
    Q_EMIT suggestionsChanged();
}

void TagSelector::choose(int index)
{
    if (!m_leading.isEmpty()) {
        if (index == 0) {
            // The query is left as it is; clearing it is up to whoever handles the signal.
            Q_EMIT leadingChosen();
            return;
        }
        // From here the index counts tags only: with a leading action, row 1 is suggestion 0.
        --index;
    }
    if (index < 0 || index >= m_suggestions.size())
        return;
    // The next selection is a list of its own, so it stays valid if the caller sets it at once and
    // refresh() replaces m_suggestions. A tag already selected reports nothing, but the text is
    // still cleared.
    if (const auto next = choosing(m_selected, m_suggestions.at(index)))
        report(*next);
    clearAndRefocus();
}

void TagSelector::submit()
{
    // The highlight wins over the typed text, and its row number fits choose() as it is, leading
    // action included.
    if (m_highlighted >= 0) {
        choose(m_highlighted);
        return;
    }
    if (m_query.trimmed().isEmpty())
        return;
    if (const auto next = submitting(m_selected, m_query, allTags()))
        report(*next);
    clearAndRefocus();
}

void TagSelector::remove(int index)
{
    if (index < 0 || index >= m_selected.size())
        return;
    report(removing(m_selected, m_selected.at(index)));
    // The selector may be deleted before the next frame; the QPointer is then null and the signal
    // is skipped.
    QPointer<TagSelector> self(this);
    afterNextFrame([self] {
        if (self)
            Q_EMIT self->focusRequested();
    });
}

void TagSelector::moveHighlight(int step)
{
    if (rowCount() == 0)
        return;
    // -1 (the field itself) sits between the last suggestion and the first.
    const int positions = rowCount() + 1;
    // Shifts the row up by one so that -1 becomes 0, wraps, and shifts back. With two rows there
    // are three positions: a step of 1 from row 1 gives 3 % 3 = 0, so -1; a step of -1 from -1
    // gives -1, then 2 after adding 3, so row 1. The added `positions` is needed because % keeps
    // the minus sign.
    m_highlighted = ((m_highlighted + 1 + step) % positions + positions) % positions - 1;
    Q_EMIT suggestionsChanged();
}

void TagSelector::report(const QList<Tag> &tags)
{
    Q_EMIT changed(toVariants(tags));
}

void TagSelector::clearAndRefocus()
{
    // An empty query has no suggestions, so this also closes the list of tags and drops the
    // highlight with it.
    setQuery(QString());
    QPointer<TagSelector> self(this);
    afterNextFrame([self] {
        if (self)
            Q_EMIT self->focusRequested();
    });
}
