#pragma once

#include "screens/screen.h"

#include <QVariant>
#include <memory>

// Routes of the Browse tab's own navigator.
class BrowseNavigator
{
public:
    static inline const QString browseRoute = QStringLiteral("/browse");
    static inline const QString tagRoute = QStringLiteral("/browse-tag");

    // The screen of `route`, or null for a route the tab does not serve.
    static std::unique_ptr<Screen> build(const QString &route, const QVariant &arguments);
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
class BrowseTagScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the Browse tab")
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    explicit BrowseTagScreen(QString title);
    QString title() const { return m_title; }

private:
    QString m_title;
};
