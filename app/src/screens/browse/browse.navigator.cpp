/*
 * Runs the Browse tab, where a nested navigator turns routes into the screen of popular tags or
 * the screen of one tag. The first reads the tag service afresh on each property read, while the
 * second copies its items into a model through a coroutine that rereads on service signals. Typed
 * search text becomes a passage that can be put on the practice list directly. The coroutines take
 * guard() before their first wait and test it before they touch members again, because the screen
 * may close in between.
 */
#include "browse.navigator.h"

#include "globals/dev.global.h"
#include "http/http.client.h"
#include "http/http.scripture.h"
#include "http/request.refused.h"
#include "screens/dialogs/dialogs.h"
#include "screens/item/item.tags.widget.h"
#include "scripture/scripture.helper.h"
#include "services/authenticated.service.h"
#include "services/browse.service.h"
#include "services/nav.service.h"
#include "services/practice.service.h"
#include "services/tag.service.h"

#include <QVariantMap>
#include <algorithm>

BrowseNavigator::BrowseNavigator()
    : Screen(QStringLiteral("BrowseTabView.qml"))
    , m_navigator(&BrowseNavigator::build)
{
    // Pushed during construction, so the tab has a screen before any route is asked for.
    m_navigator.push(browseRoute, build(browseRoute, {}));
}

std::unique_ptr<Screen> BrowseNavigator::build(const QString &route, const QVariant &arguments)
{
    // A tag route without a Tag argument fails this test too; it is then logged below and ends on
    // the browse screen.
    if (route == tagRoute && arguments.canConvert<Tag>())
        return std::make_unique<TagScreen>(arguments.value<Tag>());
    if (route != browseRoute)
        d(QStringLiteral("browse: no screen for route ") + route + QStringLiteral(", showing the browse screen"),
          DebugName::nav);
    return std::make_unique<BrowseScreen>();
}

void BrowseNavigator::onClose()
{
    m_navigator.closeAll();
}

QString loadProblemText(const QString &what)
{
    // Asked when the text is made, not when the load failed, so the wording follows the connection
    // at that moment.
    if (!httpClient().reachable())
        return QObject::tr("Needs a connection");
    return QObject::tr("Couldn't load %1").arg(what);
}

namespace {
const QString itemEditRoute = QStringLiteral("/itemEdit");
const QString itemScreenRoute = QStringLiteral("/itemScreen");
} // namespace

BrowseScreen::BrowseScreen()
    : Screen(QStringLiteral("browse/BrowseScreenView.qml"))
{
    if (!gi.isRegistered<TagService>())
        return;
    TagService &tags = TagService::g();
    connect(&tags, &TagService::changed, this, &BrowseScreen::tagsChanged);
    // Once loaded, the lists stay for the run; a load under way is not repeated.
    if (!tags.tags() && !tags.isLoading())
        tags.loadTags();
}

bool BrowseScreen::loading() const
{
    // Without the service this counts as loading, so the view does not take the missing list for
    // an empty library. A failure ends the loading state just as the first tags do.
    return !gi.isRegistered<TagService>() || (!TagService::g().tags() && !TagService::g().failed());
}

QString BrowseScreen::loadProblem() const
{
    // Tags already held win over a failure: the list stays on show and no problem is reported.
    if (!gi.isRegistered<TagService>() || TagService::g().tags() || !TagService::g().failed())
        return {};
    return loadProblemText(tr("the tags"));
}

void BrowseScreen::retry()
{
    if (gi.isRegistered<TagService>())
        TagService::g().loadTags();
}

QVariantList BrowseScreen::popularTags() const
{
    if (!gi.isRegistered<TagService>())
        return {};
    return ItemTagsWidget::toVariantList(TagService::g().popularTags().value_or(QList<Tag>()));
}

QVariantMap BrowseScreen::newItemArguments()
{
    return {{QStringLiteral("id"), 0}};
}

void BrowseScreen::addItem()
{
    NavService::g().to(itemEditRoute, newItemArguments());
}

void BrowseScreen::_onTagsSelected(const QVariantList &tags)
{
    // Only the first entry is looked at; if it is not a tag, nothing opens, whatever follows it.
    if (tags.isEmpty() || !tags.first().canConvert<Tag>())
        return;
    // The tag opens through this screen's own navigator and so stays inside the tab, unlike the
    // editor, which goes through NavService.
    if (Navigator *tab = navigator())
        tab->to(BrowseNavigator::tagRoute, tags.first());
}

QString BrowseScreen::quickAddLabel() const
{
    return m_quickAdd && !m_adding ? m_quickAdd->label() : QString();
}

void BrowseScreen::setSearchText(const QString &text)
{
    // Replaced on every edit, and emptied when the text names no passage. An add already under way
    // is not affected, since addPassage() works on its own copy.
    m_quickAdd = QuickAdd::of(text);
    Q_EMIT quickAddChanged();
}

void BrowseScreen::quickAdd()
{
    if (m_quickAdd && !m_adding)
        addPassage(*m_quickAdd);
}

// Takes the passage by value because the coroutine outlives the call, and m_quickAdd may change at
// any wait.
QCoro::Task<> BrowseScreen::addPassage(QuickAdd passage)
{
    const auto alive = guard();
    // Set before the first wait, so a second quickAdd() is turned away and the label is empty
    // until the answer is in.
    m_adding = true;
    Q_EMIT quickAddChanged();
    std::optional<QString> problem;
    bool added = false;
    try {
        PracticeService &practice = PracticeService::g();
        const QList<PracticeWithItemWithTags> list = co_await practice.getAll();
        const bool already = std::any_of(list.cbegin(), list.cend(), [&](const PracticeWithItemWithTags &entry) {
            return passage.isItem(entry.itemWithTags.item);
        });
        // An empty answer (offline) leaves the check to the server. Not a
        // conditional around co_await: GCC 12 destroys its result twice.
        QList<ServedVersion> served;
        if (!already)
            served = co_await HttpScripture::versions();
        // An empty list of versions lets any version pass; only a list with entries can rule one
        // out.
        const bool versionServed = served.isEmpty() || servesVersion(served, passage.version());
        if (already) {
            problem = passage.name() + QStringLiteral(" is already on your list.");
        } else if (!versionServed) {
            QStringList codes;
            for (const ServedVersion &version : served)
                codes.append(version.code);
            problem = QStringLiteral("No Bible version called '%1'. The versions are %2.")
                          .arg(passage.version(), codes.join(QStringLiteral(", ")));
        } else {
            QList<ItemWithTags> items;
            items.append(passage.item(TagService::g().tags().value_or(QList<Tag>())));
            // An answer without a value leaves both `added` false and `problem` empty, and the
            // connection then decides which message is shown below.
            added = (co_await practice.createMany(std::move(items))).has_value();
        }
    } catch (const RequestRefused &refused) {
        problem = refused.sentence();
    } catch (const std::exception &error) {
        d(QStringLiteral("quick add failed: ") + QString::fromUtf8(error.what()));
    }
    // All member access and every message lies behind this test: when the screen has closed,
    // nothing is shown, even if the passage was added.
    if (!alive)
        co_return;
    // Cleared before the signal, because the view reads quickAddLabel() in answer to it and would
    // otherwise get an empty label.
    m_adding = false;
    Q_EMIT quickAddChanged();
    if (added) {
        snackbar(passage.name() + QStringLiteral(" added to practice"));
        Q_EMIT quickAdded();
    } else if (problem) {
        alert(QStringLiteral("Not Added"), *problem);
    } else if (!httpClient().reachable()) {
        alert(QStringLiteral("Needs a connection"),
              QStringLiteral("The server could not be reached, so ") + passage.name()
                  + QStringLiteral(" was not added. Try again once you are online."));
    } else {
        alert(QStringLiteral("Error"), QStringLiteral("Server failed to add ") + passage.name() + QLatin1Char('.'));
    }
}

TagScreen::TagScreen(Tag tag)
    : Screen(QStringLiteral("browse/TagScreenView.qml"))
    , m_tag(std::move(tag))
{
    // Shown as loading from the start; without a BrowseService no reload is started here and it
    // stays that way.
    m_items.setLoading(true);
    if (gi.isRegistered<BrowseService>()) {
        connect(&BrowseService::g(), &BrowseService::changed, this, &TagScreen::reload);
        // An item added to practice leaves the browse lists without a notice:
        // reread, so it is not offered again.
        if (gi.isRegistered<PracticeService>())
            connect(&PracticeService::g(), &PracticeService::changed, this, &TagScreen::reload);
        // The server answers again: what failed is loaded with nothing to press.
        connect(&httpClient(), &HttpClient::requestSucceeded, this, [this] {
            // Without the first test, every successful request would reread the tag, even with
            // nothing wrong on the screen.
            if (!m_loadProblem.isEmpty() && AuthenticatedService::signedIn())
                reload();
        });
        reload();
    }
}

// Runs one reread at a time. Calls made meanwhile only set a flag, and the running loop goes round
// once more for all of them: three calls during one fetch cost one extra round, not three.
QCoro::Task<> TagScreen::reload()
{
    // A reread asked for while the tag's items are on their way waits for
    // them: asked at once, memory would answer with nothing filed yet.
    if (m_reloading) {
        m_reloadAgain = true;
        co_return;
    }
    m_reloading = true;
    m_items.setLoading(true);
    const auto alive = guard();
    do {
        // Cleared before the fetch, not after it: a call that arrives during the wait sets it
        // again, and a later reset would lose that call.
        m_reloadAgain = false;
        std::optional<QList<ItemWithTags>> items;
        try {
            items = co_await BrowseService::g().getAllByTagId(m_tag.id());
        } catch (const std::exception &error) {
            d(QStringLiteral("tag items failed: ") + QString::fromUtf8(error.what()));
        }
        // Leaves without resetting the flags, since they are members of a screen that is gone.
        if (!alive)
            co_return;
        // A failure keeps what the screen shows; it is never "No items found.".
        setLoadProblem(items ? QString() : loadProblemText(tr("the items")));
        if (items)
            m_items.setItems(std::move(*items));
    } while (m_reloadAgain);
    // Nothing is awaited between the loop's last test and this line, so no call can set the flag
    // in between and go unanswered.
    m_reloading = false;
    m_items.setLoading(false);
}

void TagScreen::setLoadProblem(QString problem)
{
    if (m_loadProblem == problem)
        return;
    m_loadProblem = std::move(problem);
    Q_EMIT loadProblemChanged();
}

void TagScreen::open(int row)
{
    // The row comes from the view and may be out of range after a reread has shortened the list.
    if (row < 0 || row >= m_items.count())
        return;
    openItem(m_items.items().at(row));
}

QCoro::Task<> TagScreen::openItem(ItemWithTags itemWithTags)
{
    // A second tap while a passage is fetched would open the item twice.
    if (m_opening)
        co_return;
    // Set before the wait and cleared as soon as it ends, before the result is looked at, so an
    // item that failed to resolve can be tapped again. The item itself is a copy, which a reread
    // of the model during the wait cannot change.
    m_opening = true;
    const auto alive = guard();
    std::optional<ItemWithTags> resolved;
    try {
        resolved = co_await ScriptureHelper::resolveContent(std::move(itemWithTags));
    } catch (const std::exception &error) {
        d(QStringLiteral("resolving the item failed: ") + QString::fromUtf8(error.what()));
    }
    if (!alive)
        co_return;
    m_opening = false;
    if (!resolved)
        co_return;
    const QVariantMap arguments{{QStringLiteral("itemWithTags"), QVariant::fromValue(*resolved)}};
    NavService::g().to(itemScreenRoute, arguments);
}

QVariantMap TagScreen::newItemArguments() const
{
    return {{QStringLiteral("id"), 0}, {QStringLiteral("tag"), QVariant::fromValue(m_tag)}};
}

void TagScreen::addItem()
{
    NavService::g().to(itemEditRoute, newItemArguments());
}

void TagScreen::refresh()
{
    // Does not call reload() itself: the reread comes back through the service's changed signal,
    // connected in the constructor.
    if (gi.isRegistered<BrowseService>())
        BrowseService::g().notify();
}
