#pragma once

#include "db/tags.db.h"
#include "screens/screen.h"
#include "services/navigator.h"

#include <QVariant>
#include <memory>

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

// The first screen of the Browse tab.
class BrowseScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the Browse tab")

public:
    BrowseScreen();
};

// The items of one tag, inside the Browse tab.
class TagScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the Browse tab")
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    explicit TagScreen(Tag tag);
    const Tag &tag() const { return m_tag; }
    QString title() const { return QStringLiteral("# ") + m_tag.title(); }

private:
    Tag m_tag;
};
