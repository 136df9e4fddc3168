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

    BusyIndicator {
        objectName: "browseLoading"
        anchors.centerIn: parent
        visible: root.screen.loading
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: !root.screen.loading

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
            objectName: "tagSearch"
            Layout.fillWidth: true
            Layout.topMargin: 12
            label: "Search Tags"
            allowCreate: false
            selectedTags: []
            onChanged: (tags) => root.screen._onTagsSelected(tags)
        }
        Item { Layout.fillHeight: true }
    }

    AddItemButton { parent: root; onClicked: root.screen.addItem() }
}
