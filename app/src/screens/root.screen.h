#pragma once

#include "screen.h"
#include "services/navigator.h"

#include <QList>

// One tab of the root screen.
struct RootScreenTabDetail
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)

public:
    QString title;
    QString icon; // Material icon name
};

class ScreensRoot
{
public:
    static const QList<RootScreenTabDetail> &rootScreens();
};

// The four tabs; only the selected one exists. The Browse tab has its own
// navigator, through which tag screens open inside it.
class RootScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(Navigator *browseNavigator READ browseNavigator CONSTANT)

public:
    static constexpr int browseTab = 0;
    static constexpr int practiceTab = 3;

    RootScreen();

    int selectedIndex() const { return m_selectedIndex; }
    QVariantList tabs() const;
    Navigator *browseNavigator() { return &m_browseNavigator; }

    Q_INVOKABLE void _changePage(int index);

Q_SIGNALS:
    void selectedIndexChanged();

protected:
    void onClose() override;

private:
    void _onTabChanged();
    void _onPendingTagNavigation();
    void resetBrowseTab();
    void setSelectedIndex(int index);

    int m_selectedIndex = practiceTab;
    // Only the selected tab lives: leaving Browse drops its screens.
    Navigator m_browseNavigator;
};
