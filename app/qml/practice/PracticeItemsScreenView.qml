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

    title: qsTr("Practicing")

    header: UserAppBar { title: root.title; screen: root.screen }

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
                objectName: "practiceLoadProblemText"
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

    RowLayout {
        id: reviewBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: problem.bottom
        anchors.margins: 12
        visible: root.screen.items.count > 0
        spacing: 12

        GoalRing { objectName: "goalRing"; progress: root.screen.goal }
        Label {
            objectName: "dueSummary"
            Layout.fillWidth: true
            text: root.screen.summary
            color: Theme.onSurfaceVariant
            font.pixelSize: 15
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ListenButton { screen: root.screen }
        CustomButton {
            objectName: "reviewButton"
            label: qsTr("Review (%1)").arg(root.screen.reviewCount)
            pressAction: root.screen.reviewCount > 0 ? () => root.screen.startReview() : null
            Accessible.description: qsTr("Practise everything due or new, one item after the other (Ctrl+R)")
        }
    }

    ListView {
        id: list
        objectName: "practiceList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: reviewBar.visible ? reviewBar.bottom : problem.bottom
        anchors.margins: 12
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
            required property string dueChip
            required property string dueKind
            required property string lastModeIcon
            required property string lastModeLabel
            required property string recallNow

            objectName: "practiceCard" + index
            width: ListView.view.width
            Accessible.description: dueChip + (recallNow ? ", " + recallNow : "")
                                    + (lastModeLabel ? qsTr(", last practised: %1").arg(lastModeLabel) : "")
            onClicked: root.screen.open(index)

            Button {
                objectName: "practiceTextMissing" + card.index
                visible: card.textMissing
                flat: true
                text: qsTr("Text not available — Try again")
                Accessible.name: qsTr("Text not available. Try again to fetch it")
                onClicked: root.screen.retryLoad()
            }

            Icon {
                objectName: "lastMode" + card.index
                visible: card.lastModeIcon.length > 0
                name: card.lastModeIcon
                size: 20
                color: Theme.onSurfaceVariant
                ToolTip.visible: lastModeHover.hovered && visible
                ToolTip.text: qsTr("Last practised: %1").arg(card.lastModeLabel)
                HoverHandler { id: lastModeHover }
            }
            Label {
                objectName: "recallNow" + card.index
                visible: card.recallNow.length > 0
                text: card.recallNow
                color: Theme.onSurfaceVariant
                font.pixelSize: 12
                Accessible.ignored: true // part of the card's description
            }
            DueChip {
                objectName: "dueChip" + card.index
                text: card.dueChip
                kind: card.dueKind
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
