#pragma once

#include "db/tags.db.h"
#include "navigation/navigator.h"
#include "navigation/screen.h"
#include "screens/browse/quick.add.h"
#include "screens/practice/practice.items.model.h"

#include <QCoroTask>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>

// The Browse tab: a screen that holds the tab's own navigator, through which
// the root screen opens tag screens inside the tab.
class BrowseNavigator : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Browse tab of the root screen")
    Q_PROPERTY(Navigator *tabNavigator READ tabNavigator CONSTANT)

public:
    static inline const QString browseRoute = QStringLiteral("/browse");
    static inline const QString tagRoute = QStringLiteral("/browse-tag");

    BrowseNavigator();

    Navigator *tabNavigator() { return &m_navigator; }

    // "/browse-tag" with a tag gives its TagScreen; any other route (the
    // initial one included) gives the BrowseScreen.
    static std::unique_ptr<Screen> build(const QString &route, const QVariant &arguments);

protected:
    void onClose() override;

private:
    Navigator m_navigator;
};

// What a screen tells the user when a load failed: "Needs a connection" when
// the server could not be reached.
QString loadProblemText(const QString &what);

// The first screen of the Browse tab: the most popular tags. Follows the tag
// service and starts its first load.
class BrowseScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the Browse tab")
    // No tags yet: the view shows a progress indicator.
    Q_PROPERTY(bool loading READ loading NOTIFY tagsChanged)
    // Why the tags could not be loaded, or empty: the view says so, with
    // "Try again", instead of showing an empty library.
    Q_PROPERTY(QString loadProblem READ loadProblem NOTIFY tagsChanged)
    Q_PROPERTY(QVariantList popularTags READ popularTags NOTIFY tagsChanged)
    // "Add John 3:16 (KJV) to practice" while the search names a passage;
    // empty otherwise, and while one is being added.
    Q_PROPERTY(QString quickAddLabel READ quickAddLabel NOTIFY quickAddChanged)

public:
    BrowseScreen();

    bool loading() const;
    QString loadProblem() const;
    QVariantList popularTags() const;

    Q_INVOKABLE void retry();

    // The editor for a new item, with no tag chosen.
    Q_INVOKABLE void addItem();
    static QVariantMap newItemArguments();
    // The tag search chose tags: the first one's screen opens in this tab.
    Q_INVOKABLE void _onTagsSelected(const QVariantList &tags);

    QString quickAddLabel() const;
    Q_INVOKABLE void setSearchText(const QString &text);
    // Puts the searched passage on the list: the library's item when it has
    // one for the passage and version, else a new one.
    Q_INVOKABLE void quickAdd();

Q_SIGNALS:
    void tagsChanged();
    void quickAddChanged();
    // The passage is on the list: the view clears the search.
    void quickAdded();

private:
    QCoro::Task<> addPassage(QuickAdd passage);

    std::optional<QuickAdd> m_quickAdd;
    bool m_adding = false;
};

// The items of one tag that are not on the practice list, inside the Browse
// tab; reread whenever the browse service notifies.
class TagScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the Browse tab")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(qint64 tagId READ tagId CONSTANT)
    Q_PROPERTY(PracticeItemsModel *items READ items CONSTANT)
    // Pull-to-refresh is awkward with a mouse: every desktop gets the button.
    Q_PROPERTY(bool refreshButton READ refreshButton CONSTANT)
    // Why the items could not be loaded, or empty: the view says so, with
    // "Try again", instead of "No items found.".
    Q_PROPERTY(QString loadProblem READ loadProblem NOTIFY loadProblemChanged)

public:
    explicit TagScreen(Tag tag);
    const Tag &tag() const { return m_tag; }
    qint64 tagId() const { return m_tag.id(); }
    QString title() const { return QStringLiteral("# ") + m_tag.title(); }
    PracticeItemsModel *items() { return &m_items; }
    const QString &loadProblem() const { return m_loadProblem; }
    static constexpr bool refreshButton()
    {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
        return false;
#else
        return true;
#endif
    }

    // Resolves the row's content (a passage is fetched), then its item screen.
    Q_INVOKABLE void open(int row);
    // The editor for a new item with this tag chosen.
    Q_INVOKABLE void addItem();
    QVariantMap newItemArguments() const;
    // The button, F5 and pull-to-refresh: the tag is reread, from the server
    // only once its minute is over.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void loadProblemChanged();

private:
    QCoro::Task<> reload();
    void setLoadProblem(QString problem);
    QCoro::Task<> openItem(ItemWithTags itemWithTags);

    Tag m_tag;
    PracticeItemsModel m_items;
    bool m_reloading = false;
    bool m_reloadAgain = false; // asked for during a reload
    bool m_opening = false; // a tapped item is being resolved
    QString m_loadProblem;
};
