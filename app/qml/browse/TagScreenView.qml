import QtQuick
import QtQuick.Controls
import Kardia

// The items of one tag; pull down, the refresh button or F5 reread it.
ScreenPage {
    id: root

    required property TagScreen screen

    title: root.screen.title

    header: UserAppBar {
        title: root.title
        screen: root.screen

        IconButton {
            objectName: "refreshButton"
            visible: root.screen.refreshButton
            label: qsTr("Refresh")
            iconName: "refresh"
            onClicked: root.screen.refresh()
        }
    }

    Shortcut {
        sequence: "F5"
        enabled: root.visible
        onActivated: root.screen.refresh()
    }

    BusyIndicator {
        objectName: "tagLoading"
        anchors.centerIn: parent
        visible: root.screen.items.loading && root.screen.items.count === 0
        running: visible
    }

    Label {
        objectName: "tagEmpty"
        anchors.centerIn: parent
        visible: !root.screen.items.loading && root.screen.items.count === 0
        text: "No items found."
        color: Theme.onSurface
    }

    ListView {
        id: list
        objectName: "tagList"
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        // The last card scrolls clear of the "+" button.
        bottomMargin: 72
        clip: true
        focus: true
        keyNavigationEnabled: true
        // Pull-to-refresh: released after dragging the top well down.
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY - originY < -80) root.screen.refresh()
        model: root.screen.items
        delegate: ItemCard {
            required property int index
            required title
            required tags

            objectName: "tagCard" + index
            width: ListView.view.width
            currentTagId: root.screen.tagId
            onClicked: root.screen.open(index)
        }
    }

    AddItemButton { parent: root; onClicked: root.screen.addItem() }
}
