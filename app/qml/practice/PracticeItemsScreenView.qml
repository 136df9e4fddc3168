import QtQuick
import QtQuick.Controls
import Kardia

// The practice list: one card per item, its menu, and its tags.
ScreenPage {
    id: root

    required property PracticeItemsScreen screen

    title: qsTr("Practicing")

    header: UserAppBar { title: root.title; screen: root.screen }

    BusyIndicator {
        objectName: "practiceLoading"
        anchors.centerIn: parent
        visible: root.screen.items.loading && root.screen.items.count === 0
        running: visible
    }

    Label {
        objectName: "practiceEmpty"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !root.screen.items.loading && root.screen.items.count === 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        text: "Checkout the Browse section to see material others that others are practicing, and you can add new material there also."
    }

    ListView {
        id: list
        objectName: "practiceList"
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8
        clip: true
        focus: true
        keyNavigationEnabled: true
        model: root.screen.items
        delegate: ItemCard {
            id: card
            required property int index
            required title
            required tags

            objectName: "practiceCard" + index
            width: ListView.view.width
            onClicked: root.screen.open(index)

            IconButton {
                objectName: "practiceMenu" + card.index
                label: qsTr("Menu of %1").arg(card.title)
                iconName: "more_vert"
                iconColor: Theme.onSurfaceVariant
                onClicked: menu.open()
                Menu {
                    id: menu
                    y: parent.height
                    MenuItem {
                        objectName: "removeFromPractice"
                        text: "Remove from Practice"
                        onTriggered: root.screen.removeFromPractice(card.index)
                    }
                    MenuItem {
                        objectName: "editPracticeItem"
                        text: "Edit Practice Item"
                        onTriggered: root.screen.editPracticeItem(card.index)
                    }
                }
            }
        }
    }
}
