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

    Shortcut {
        sequence: StandardKey.Refresh
        enabled: root.screen.loadProblem !== ""
        onActivated: root.screen.retryLoad()
    }

    Pane {
        id: problem
        objectName: "practiceLoadProblem"
        anchors { left: parent.left; right: parent.right; top: parent.top }
        visible: root.screen.loadProblem !== ""
        height: visible ? implicitHeight : 0
        padding: 8
        background: Rectangle { color: Theme.surfaceContainerHighest }
        Row {
            spacing: 12
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: root.screen.loadProblem
                color: Theme.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Button {
                objectName: "practiceTryAgain"
                text: qsTr("Try again")
                Accessible.name: qsTr("Try again to load your list")
                onClicked: root.screen.retryLoad()
            }
        }
    }

    Label {
        objectName: "practiceEmpty"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: !root.screen.items.loading && root.screen.items.count === 0 && root.screen.loadProblem === ""
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        text: "Checkout the Browse section to see material others that others are practicing, and you can add new material there also."
    }

    ListView {
        id: list
        objectName: "practiceList"
        anchors.fill: parent
        anchors.topMargin: 12 + problem.height
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 12
        spacing: 8
        clip: true
        focus: true
        keyNavigationEnabled: true
        model: root.screen.items
        delegate: ItemCard {
            id: card
            required property int index
            required property bool textMissing
            required title
            required tags

            objectName: "practiceCard" + index
            width: ListView.view.width
            onClicked: root.screen.open(index)

            Button {
                objectName: "practiceTextMissing" + card.index
                visible: card.textMissing
                flat: true
                text: qsTr("Text not available — Try again")
                Accessible.name: qsTr("Text not available. Try again to fetch it")
                onClicked: root.screen.retryLoad()
            }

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
