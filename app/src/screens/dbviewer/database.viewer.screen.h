/*
 * Ties the database viewer to a tab by naming the QML view for the Screen base and holding the
 * viewer by value, so the loaded rows live as long as the screen does.
 */
#pragma once

#include "database.viewer.h"
#include "navigation/screen.h"

// A root tab that shows the generic viewer of the local database.
class DatabaseViewerScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A tab of the root screen")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(DatabaseViewer *viewer READ viewer CONSTANT)

public:
    explicit DatabaseViewerScreen(QString title)
        : Screen(QStringLiteral("DatabaseViewerView.qml"))
        , m_title(std::move(title))
    {
    }

    QString title() const { return m_title; }
    DatabaseViewer *viewer() { return &m_viewer; }

private:
    QString m_title;
    DatabaseViewer m_viewer;
};
