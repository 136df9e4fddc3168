import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The practice list in the order of the schedule: a line that sums it up, the
// review button, then one card per item with its due chip, the icon of the
// mode last completed, its menu and its tags.
ScreenPage {
    id: root

    required property PracticeItemsScreen screen

    header: UserAppBar { title: qsTr("Practicing"); screen: root.screen }

    Shortcut {
        sequence: "Ctrl+R"
        enabled: root.screen.reviewCount > 0 && root.visible
        onActivated: root.screen.startReview()
    }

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

    RowLayout {
        id: reviewBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        visible: root.screen.items.count > 0
        spacing: 12

        Label {
            objectName: "dueSummary"
            Layout.fillWidth: true
            text: root.screen.summary
            color: Theme.onSurfaceVariant
            font.pixelSize: 15
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Button {
            id: reviewButton
            objectName: "reviewButton"
            text: qsTr("Review (%1)").arg(root.screen.reviewCount)
            enabled: root.screen.reviewCount > 0
            highlighted: true
            Accessible.name: text
            Accessible.description: qsTr("Practise everything due or new, one item after the other (Ctrl+R)")
            onClicked: root.screen.startReview()
            // A ring drawn over the Material button, which shows focus only by a tint.
            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: 6
                color: "transparent"
                border.width: reviewButton.visualFocus ? 2 : 0
                border.color: Theme.onSurface
            }
        }
    }

    ListView {
        id: list
        objectName: "practiceList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: reviewBar.visible ? reviewBar.bottom : parent.top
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
            required property string dueChip
            required property string dueKind
            required property string lastModeIcon
            required property string lastModeLabel

            objectName: "practiceCard" + index
            width: ListView.view.width
            Accessible.description: dueChip + (lastModeLabel ? qsTr(", last practised: %1").arg(lastModeLabel) : "")
            onClicked: root.screen.open(index)

            Icon {
                objectName: "lastMode" + card.index
                visible: card.lastModeIcon.length > 0
                name: card.lastModeIcon
                size: 20
                color: Theme.onSurfaceVariant
                ToolTip.visible: lastModeHover.hovered
                ToolTip.text: qsTr("Last practised: %1").arg(card.lastModeLabel)
                HoverHandler { id: lastModeHover }
            }
            DueChip {
                objectName: "dueChip" + card.index
                text: card.dueChip
                kind: card.dueKind
            }

            ToolButton {
                objectName: "practiceMenu" + card.index
                Accessible.name: qsTr("Item menu")
                contentItem: Icon { name: "more_vert"; color: Theme.onSurfaceVariant }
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
