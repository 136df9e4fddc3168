/*
 * Turns request JSON into checked ItemDraft values and throws an HttpError at the first fault. A
 * single item goes through fromJson(), which hands each tag to tagRefFromJson(). listFromJson()
 * checks the array's size before it reads an element, then runs fromJson() on each and adds the
 * element's position to the reason of an error.
 */
#include "item.draft.h"

#include "http.error.h"
#include "json.request.h"

#include <QJsonArray>

namespace {

void checkTitle(const QString &title, const QString &what)
{
    // Blankness is judged on the trimmed title, length on the title as sent, which is also what is
    // kept: 99 letters and two trailing spaces count 101 and are refused.
    if (title.trimmed().isEmpty() || title.size() > ItemDraft::maxTitleLength)
        throw HttpError::badRequest(QStringLiteral("%1 must be 1 to %2 characters long")
                                        .arg(what)
                                        .arg(ItemDraft::maxTitleLength));
}

ItemDraft::TagRef tagRefFromJson(const QJsonValue &value)
{
    if (!value.isObject())
        throw HttpError::badRequest(QStringLiteral("each tag must be an object"));
    const auto object = value.toObject();
    // Without an "id" the reference keeps id 0 and so needs a title: {} ends in a 400 because the
    // missing title reads as empty, while {"id": 7} alone passes.
    ItemDraft::TagRef ref;
    const auto id = JsonRequest::member(object, QStringLiteral("id"));
    if (!id.isUndefined())
        ref.id = JsonRequest::toInteger(id, QStringLiteral("tag id"));
    const auto title = JsonRequest::member(object, QStringLiteral("title"));
    if (!title.isUndefined() && !title.isString())
        throw HttpError::badRequest(QStringLiteral("\"title\" of a tag must be a string"));
    ref.title = title.toString();
    // A title travels with a known id only as a label, but an id this server
    // never gave out falls back to it, so every title given is checked.
    if (ref.id <= 0 || !ref.title.isEmpty())
        checkTitle(ref.title, QStringLiteral("a tag's title"));
    return ref;
}

} // namespace

ItemDraft ItemDraft::fromJson(const QJsonObject &body)
{
    const auto item = JsonRequest::requireObject(body, QStringLiteral("item"));
    ItemDraft draft;
    const auto id = JsonRequest::member(item, QStringLiteral("id"));
    if (!id.isUndefined())
        draft.id = JsonRequest::toInteger(id, QStringLiteral("id"));
    draft.title = JsonRequest::requireString(item, QStringLiteral("title"));
    checkTitle(draft.title, QStringLiteral("the title"));
    draft.content = JsonRequest::requireString(item, QStringLiteral("content"));
    if (draft.content.isEmpty())
        throw HttpError::badRequest(QStringLiteral("the content must not be empty"));
    for (const auto &tag : JsonRequest::requireArray(body, QStringLiteral("tags")))
        draft.tags.append(tagRefFromJson(tag));
    return draft;
}

QList<ItemDraft> ItemDraft::listFromJson(const QJsonValue &body, qsizetype maxItems)
{
    if (!body.isArray())
        throw HttpError::badRequest(QStringLiteral("the body must be a JSON array of items"));
    const QJsonArray elements = body.toArray();
    if (elements.isEmpty())
        throw HttpError::badRequest(QStringLiteral("the body must hold at least one item"));
    if (elements.size() > maxItems)
        throw HttpError(HttpError::Status::PayloadTooLarge,
                        QStringLiteral("at most %1 items in one request").arg(maxItems));
    QList<ItemDraft> drafts;
    drafts.reserve(elements.size());
    for (qsizetype i = 0; i < elements.size(); ++i) {
        try {
            if (!elements.at(i).isObject())
                throw HttpError::badRequest(QStringLiteral("each item must be an object"));
            drafts.append(fromJson(elements.at(i).toObject()));
        } catch (const HttpError &error) {
            // about() keeps the status and changes the reason alone: an overlong title at index 2
            // gives "item 3: the title must be 1 to 100 characters long".
            throw error.about(nameInList(i));
        }
    }
    return drafts;
}

QString ItemDraft::nameInList(qsizetype index)
{
    return QStringLiteral("item %1").arg(index + 1);
}
