import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The most popular tags of the shared library.
ScreenPage {
    id: root

    required property BrowseScreen screen

    title: qsTr("Browsing")

    header: UserAppBar { title: root.title; screen: root.screen }

    // A view built anew (the theme changed) starts with an empty search.
    Component.onCompleted: root.screen.setSearchText("")

    BusyIndicator {
        objectName: "browseLoading"
        anchors.centerIn: parent
        visible: root.screen.loading
        running: visible
    }

    LoadProblem {
        objectName: "browseLoadProblem"
        anchors.centerIn: parent
        visible: root.screen.loadProblem !== ""
        text: root.screen.loadProblem
        retryName: qsTr("Try again to load the tags")
        onRetry: root.screen.retry()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: !root.screen.loading && root.screen.loadProblem === ""

        Label {
            text: "Most Popular Tags"
            font.bold: true
            font.pixelSize: 18
            color: Theme.onSurface
            Accessible.role: Accessible.Heading
        }
        ItemTags {
            objectName: "popularTags"
            Layout.fillWidth: true
            tags: root.screen.popularTags
        }
        TagSelectorField {
            id: search
            objectName: "tagSearch"
            Layout.fillWidth: true
            Layout.topMargin: 12
            label: "Search Tags"
            allowCreate: false
            selectedTags: []
            leadingSuggestion: root.screen.quickAddLabel
            onQueryChanged: root.screen.setSearchText(query)
            onChanged: (tags) => root.screen._onTagsSelected(tags)
            onLeadingChosen: root.screen.quickAdd()
        }
        Item { Layout.fillHeight: true }
    }

    Connections {
        target: root.screen
        function onQuickAdded() { search.clear() }
    }

    AddItemButton { parent: root; onClicked: root.screen.addItem() }
}
