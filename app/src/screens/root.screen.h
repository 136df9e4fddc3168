#pragma once

#include "navigation/navigator.h"
#include "navigation/screen.h"

#include <QList>
#include <functional>
#include <memory>

// One tab of the root screen: what builds its screen, its title and icon.
struct RootScreenTabDetail
{
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)

public:
    std::function<std::unique_ptr<Screen>()> screen;
    QString title;
    QString icon; // Material icon name
};

class ScreensRoot
{
public:
    static const QList<RootScreenTabDetail> &rootScreens();
};

// The four tabs. Only the selected tab's screen exists: it is built when the
// tab is selected and closed when the tab is left, so a tab shown again
// starts afresh.
class RootScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened through the route table")
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY selectedIndexChanged)
    Q_PROPERTY(QVariantList tabs READ tabs CONSTANT)
    Q_PROPERTY(Screen *tab READ tab NOTIFY selectedIndexChanged)

public:
    static constexpr int browseTab = 0;
    static constexpr int practiceTab = 3;

    RootScreen();
    ~RootScreen() override;

    int selectedIndex() const { return m_selectedIndex; }
    QVariantList tabs() const;
    Screen *tab() const { return m_tab.get(); }
    // The Browse tab's navigator, while that tab is shown.
    Navigator *browseNavigator() const;

    Q_INVOKABLE void _changePage(int index);

Q_SIGNALS:
    void selectedIndexChanged();

protected:
    void onClose() override;

private:
    void _onTabChanged();
    void _onPendingTagNavigation();
    void setSelectedIndex(int index);
    void closeTab();

    int m_selectedIndex = practiceTab;
    std::unique_ptr<Screen> m_tab;
};
