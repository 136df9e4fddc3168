/*
 * Holds the form for creating or editing an item. Accepted edits land in the title, content or tag
 * fields and pass through changed(), which decides whether a passage preview has to be fetched and
 * then tells the view to read the form again. The preview's outcome feeds canSave(), so a passage
 * can be saved only while its state is "available". The coroutines take guard() before their first
 * co_await and test it afterwards, because the screen may be gone by then. _save() relies on what
 * _fetchItem() found out about the item's creator, so m_ready keeps saving shut until that lookup
 * succeeds.
 */
#include "item.edit.screen.h"

#include "globals/dev.global.h"
#include "helpers/frame.scheduler.h"
#include "http/http.client.h"
#include "http/http.scripture.h"
#include "http/request.refused.h"
#include "screens/dialogs/dialogs.h"
#include "scripture/bible.translations.h"
#include "services/authenticated.service.h"
#include "services/nav.service.h"
#include "services/practice.service.h"

#include <QDateTime>
#include <algorithm>

namespace {

// An empty list has no Bible tag, so a form without tags follows the rules for typed items.
bool hasBibleTag(const QList<Tag> &tags)
{
    return std::any_of(tags.cbegin(), tags.cend(), isBibleTag);
}

const QString bibleTagMessage = QStringLiteral(
    "Content for items with the Bible tag is automatically managed, so creating a new item is the way to go if "
    "wanting to add or remove the Bible tag.");

} // namespace

ItemEditScreen::ItemEditScreen(qint64 id, std::optional<Tag> tag)
    : Screen(QStringLiteral("item/ItemEditScreenView.qml"))
    , m_id(id)
{
    if (tag)
        m_selectedTags = {*tag};
    // m_ready must drop before the call: a task runs at once up to its first wait, so an item
    // already in the practice list is loaded, and m_ready true again, before _fetchItem() returns.
    // The other order would leave the form shut.
    if (!isCreating()) {
        m_ready = false;
        _fetchItem();
    }
    fetchServedVersions();
    changed();
}

QCoro::Task<> ItemEditScreen::fetchServedVersions()
{
    const auto alive = guard();
    const QList<ServedVersion> served = co_await HttpScripture::versions();
    if (!alive)
        co_return;
    m_servedVersions = servedVersionsList(served);
    // Neither title nor content moved, so the preview key cannot have changed and the signal alone
    // is enough.
    Q_EMIT formChanged();
}

QCoro::Task<> ItemEditScreen::_fetchItem()
{
    const auto alive = guard();
    PracticeService &practice = PracticeService::g();
    std::optional<PracticeWithItemWithTags> entry = practice.getItem(m_id);
    if (!entry) {
        // Opened before the practice list was read in this run.
        try {
            co_await practice.getAll();
        } catch (const std::exception &error) {
            // A failed read is only logged; the second getItem() below decides, and an item still
            // missing ends as not found.
            d(QStringLiteral("practice list failed: ") + QString::fromUtf8(error.what()));
        }
        if (!alive)
            co_return;
        entry = practice.getItem(m_id);
    }
    if (!entry) {
        // m_ready stays false on this path, so the form cannot be saved.
        m_notFound = true;
        changed();
        co_return;
    }
    const Item &item = entry->itemWithTags.item;
    // Anyone but its creator edits a copy: the library's own items (created
    // by 0) are everybody's.
    const std::optional<User> user = gi.isRegistered<AuthenticatedService>() ? AuthenticatedService::g().user()
                                                                             : std::nullopt;
    // With no user known the item counts as shared. For user 7, an item created by 7 is updated in
    // place, while one created by 0 or 8 is saved as a copy.
    m_isShared = !user || item.createdBy() != user->id;
    // Assigned directly, not through _onTagsChanged(), which would take a Bible tag arriving on an
    // existing item for a forbidden change and drop it.
    m_selectedTags = entry->itemWithTags.tags;
    m_title = item.title();
    m_content = item.content();
    if (hasBibleTag(m_selectedTags)) {
        // The pickers start from the item's own passage and version, so an
        // untouched passage is saved unchanged.
        m_initialReference = m_title;
        m_versionCode = m_content;
        // A version with no known language falls back to ENG for the language only; the version
        // code stays the item's own.
        m_languageCode = languageOfVersion(m_content).value_or(defaultLanguageCode);
    }
    m_ready = true;
    changed();
}

QString ItemEditScreen::saveLabel() const
{
    if (isCreating())
        return QStringLiteral("Create");
    return m_isShared ? QStringLiteral("Save as my copy") : QStringLiteral("Save");
}

QString ItemEditScreen::sharedNote()
{
    return QStringLiteral("This item is shared with others. Saving makes your own copy; theirs stays as it is.");
}

void ItemEditScreen::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    changed();
}

void ItemEditScreen::setContent(const QString &content)
{
    if (m_content == content)
        return;
    m_content = content;
    changed();
}

QString ItemEditScreen::titleError() const
{
    // The length is taken untrimmed and in UTF-16 units, so outer spaces count and most emoji
    // count as two or more. 100 passes; 101 gives the message with "now 101".
    if (m_title.size() > maximumTitleLength)
        return QStringLiteral("Keep the title to %1 characters or fewer (now %2).")
            .arg(maximumTitleLength)
            .arg(m_title.size());
    if (m_title.trimmed().isEmpty())
        return QStringLiteral("Enter a title");
    return {};
}

QString ItemEditScreen::contentError() const
{
    if (m_content.trimmed().isEmpty())
        return QStringLiteral("Enter content");
    return {};
}

QVariantList ItemEditScreen::selectedTagsList() const
{
    QVariantList list;
    for (const Tag &tag : m_selectedTags)
        list.append(QVariant::fromValue(tag));
    return list;
}

QString ItemEditScreen::tagsHint() const
{
    return m_selectedTags.isEmpty() ? QStringLiteral("Every item needs at least one tag.") : QString();
}

bool ItemEditScreen::isBibleTagSelected() const
{
    return hasBibleTag(m_selectedTags);
}

bool ItemEditScreen::canSave() const
{
    // A title over the maximum length does not make this false; _save() stops it, so that the
    // press can bring up the message.
    const bool filled = !m_title.trimmed().isEmpty() && !m_content.trimmed().isEmpty();
    // A passage the server cannot give would be saved without any text.
    const bool passageFound = !isBibleTagSelected() || m_previewState == QStringLiteral("available");
    return m_ready && !m_notFound && !m_isSaving && !m_selectedTags.isEmpty() && filled && passageFound;
}

void ItemEditScreen::_onTagsChanged(const QVariantList &tags)
{
    QList<Tag> list;
    for (const QVariant &tag : tags) {
        // Entries that hold no Tag are skipped, so a list without a single usable one becomes an
        // empty selection.
        if (tag.canConvert<Tag>())
            list.append(tag.value<Tag>());
    }
    _onTagsChanged(list);
}

void ItemEditScreen::_onTagsChanged(const QList<Tag> &tags)
{
    const bool hadBible = isBibleTagSelected();
    const bool hasBible = hasBibleTag(tags);
    // Only the presence of the Bible tag is compared; other tags come and go freely, on new and
    // existing items alike.
    if (hadBible == hasBible) {
        m_selectedTags = tags;
        changed();
        return;
    }
    if (!isCreating()) {
        // An existing item never gains or loses the Bible tag: the whole change is dropped.
        alert(QStringLiteral("Bible Tag ") + (hasBible ? QStringLiteral("Added") : QStringLiteral("Removed")),
              bibleTagMessage);
        Q_EMIT formChanged(); // the selector shows the kept selection again
        return;
    }
    m_selectedTags = tags;
    m_title.clear();
    // When a new item gains the Bible tag, content becomes a version code such as KJV while the
    // title is empty. The preview key is then empty too, and nothing is fetched until a reference
    // arrives.
    m_content = m_versionCode;
    changed();
}

void ItemEditScreen::_onReferenceChanged(const QString &reference)
{
    // The picker reports while it is being built: the title follows after the
    // frame. A picker built again (the theme rebuilds every view) starts from
    // the passage chosen so far, not from its first one.
    const auto alive = guard();
    afterNextFrame([this, alive, reference] {
        if (!alive)
            return;
        // A text that does not read yet leaves the pickers where they were.
        if (!reference.isEmpty())
            m_initialReference = reference;
        // An empty reference is passed on as well: it clears the title, which empties the preview
        // key and keeps the passage from being saved.
        setTitle(reference);
    });
}

void ItemEditScreen::_onTranslationChanged(const QString &languageCode, const QString &versionCode)
{
    m_languageCode = languageCode;
    // Kept apart from m_content so that a Bible tag chosen later starts from this version.
    m_versionCode = versionCode;
    m_content = versionCode;
    changed();
}

bool ItemEditScreen::_onVersionNamed(const QString &code)
{
    // Before the served versions came, a code is not refused: the picker stays as it is.
    if (m_servedVersions.isEmpty())
        return true;
    QList<ServedVersion> served;
    for (const QVariant &entry : std::as_const(m_servedVersions)) {
        const QVariantMap version = entry.toMap();
        served.append({version.value(QStringLiteral("code")).toString(), version.value(QStringLiteral("name")).toString(),
                       version.value(QStringLiteral("language")).toString()});
    }
    // As the translation picker lists them, so both pickers land on it.
    for (const BibleTranslation &language : servedTranslations(served)) {
        for (const BibleVersion &version : language.versions) {
            // Case is ignored in the match, but the listed spelling is what gets stored: typing
            // "kjv" selects "KJV" if that is how it is listed.
            if (version.code.compare(code, Qt::CaseInsensitive) == 0) {
                _onTranslationChanged(language.code, version.code);
                Q_EMIT formChanged();
                return true;
            }
        }
    }
    return false;
}

void ItemEditScreen::changed()
{
    // For example "KJV\nJohn 3:16". The line break keeps the two parts distinct, so different
    // pairs do not run together into one key. A plain or half-filled item has an empty key and no
    // preview.
    const QString key = isBibleTagSelected() && !m_title.isEmpty() && !m_content.isEmpty()
                            ? m_content + QLatin1Char('\n') + m_title
                            : QString();
    if (key != m_previewKey) {
        m_previewKey = key;
        // The state changes before the wait begins, so canSave() turns false as soon as another
        // passage is chosen. With the default delay, changes at 0, 100 and 200 ms lead to one
        // request at about 500 ms.
        m_previewState = key.isEmpty() ? QString() : QStringLiteral("loading");
        m_previewText.clear();
        if (key.isEmpty()) {
            m_previewDebouncer.cancel();
        } else {
            // Pickers turned one step at a time ask once, for where they stop;
            // the debouncer goes with the screen, so no call outlives it.
            m_previewDebouncer.call([this] { loadPreview(); });
        }
    }
    Q_EMIT formChanged();
}

QCoro::Task<> ItemEditScreen::loadPreview()
{
    const auto alive = guard();
    // Numbers the requests: if the second starts while the first is under way, the first finds 1
    // against 2 on its return and is dropped, even if it answers last.
    const int generation = ++m_previewGeneration;
    // Copied before the wait because the fields can change during it; the message below must name
    // the pair that was asked for.
    const QString version = m_content;
    const QString reference = m_title;
    std::optional<ScriptureReference> passage;
    bool offline = false;
    try {
        passage = co_await HttpScripture::preview(version, reference);
    } catch (const PreviewOffline &) {
        offline = true;
    } catch (const std::exception &error) {
        d(QStringLiteral("passage preview failed: ") + QString::fromUtf8(error.what()));
    }
    // The guard is tested first, since reading m_previewGeneration would touch a destroyed screen.
    if (!alive || generation != m_previewGeneration)
        co_return;
    if (offline) {
        m_previewState = QStringLiteral("offline");
        m_previewText = QStringLiteral("Passage preview needs a connection");
    } else if (passage && !passage->content().trimmed().isEmpty()) {
        m_previewState = QStringLiteral("available");
        m_previewText = passage->content();
    } else {
        m_previewState = QStringLiteral("unavailable");
        m_previewText = reference + QStringLiteral(" is not available in this version (") + version
                        + QStringLiteral("). Choose another version or passage.");
    }
    Q_EMIT formChanged();
}

QCoro::Task<> ItemEditScreen::_save()
{
    const auto alive = guard();
    // Set before the check, so a save that is turned away still makes the field messages appear.
    m_validationShown = true;
    Q_EMIT formChanged();
    // The field errors apply to typed items only; a 120-character title gets past canSave() and is
    // stopped here.
    if (!canSave() || (!isBibleTagSelected() && (!titleError().isEmpty() || !contentError().isEmpty())))
        co_return;
    // Makes canSave() false before the first wait, so a second press during the request returns
    // above instead of saving twice.
    m_isSaving = true;
    Q_EMIT formChanged();

    const Item item(m_id, m_title, m_content, QDateTime::currentDateTime().toString(Qt::ISODate), 0);
    ItemWithTags itemWithTags{item, m_selectedTags, std::nullopt, std::nullopt};
    std::optional<ItemWithTags> saved;
    QString failure;
    std::optional<QString> refusal;
    try {
        if (isCreating())
            saved = co_await PracticeService::g().create(std::move(itemWithTags));
        else if (m_isShared)
            saved = co_await PracticeService::g().copy(std::move(itemWithTags));
        else
            saved = co_await PracticeService::g().update(std::move(itemWithTags));
    } catch (const RequestRefused &refused) {
        refusal = refused.sentence();
    } catch (const std::exception &error) {
        d(QStringLiteral("saving the item failed: ") + QString::fromUtf8(error.what()));
        failure = QString::fromUtf8(error.what());
    }
    // If the screen has closed, neither an alert nor navigation follows, but a save that went
    // through stays.
    if (!alive)
        co_return;
    m_isSaving = false;
    Q_EMIT formChanged();
    // Must come before the test for a missing result: a refusal leaves that empty too and would be
    // reported as a connection or server failure.
    if (refusal) {
        // The server says what to put right; the form stays as typed.
        alert(QStringLiteral("Not Saved"), *refusal);
        co_return;
    }
    if (!saved) {
        // The form stays as typed.
        if (!httpClient().reachable()) {
            alert(QStringLiteral("Needs a connection"),
                  QStringLiteral("The server could not be reached, so nothing was saved. Your changes are still "
                                 "here: try again once you are online."));
            co_return;
        }
        const QString message = isCreating() ? QStringLiteral("Server failed to create item.")
                                             : QStringLiteral("Server failed to save item.");
        // The service can also return nothing without throwing; failure is then empty and the
        // message stands alone.
        alert(QStringLiteral("Error"), failure.isEmpty() ? message : message + QLatin1Char(' ') + failure);
        co_return;
    }
    // Passes on the item the service returned, since the one built above has id 0 when creating
    // and the original's id when copying.
    NavService::g().replaceWith(*saved);
}
