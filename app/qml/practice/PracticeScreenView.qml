import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The mode choice: six modes, in order. In a review the suggested mode is
// marked and has the focus, and a bar says what follows, with "End review".
ScreenPage {
    id: root

    required property PracticeScreen screen

    title: root.screen.title

    header: UserAppBar {
        title: root.title
        screen: root.screen
        backAction: () => root.screen.goBack()
    }

    RowLayout {
        id: reviewBar
        objectName: "reviewBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        anchors.bottomMargin: 0
        visible: root.screen.inReview
        spacing: 12

        Label {
            objectName: "reviewNextLine"
            Layout.fillWidth: true
            text: root.screen.nextLine
            color: Theme.onSurfaceVariant
            font.pixelSize: 15
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Button {
            id: endButton
            objectName: "endReviewButton"
            text: qsTr("End review")
            flat: true
            Accessible.name: text
            onClicked: root.screen.endReview()
            Accessible.onPressAction: root.screen.endReview()
            FocusRing { shown: endButton.visualFocus }
        }
    }

    ListView {
        id: modeList
        objectName: "modeList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: reviewBar.visible ? reviewBar.bottom : parent.top
        anchors.margins: 16
        spacing: 8
        focus: true
        keyNavigationEnabled: true
        currentIndex: Math.max(0, root.screen.suggestedMode)
        model: root.screen.modes
        header: Label {
            width: ListView.view.width
            bottomPadding: 12
            text: "Choose Practice Mode"
            font.bold: true
            font.pixelSize: 20
            color: Theme.onSurface
            Accessible.role: Accessible.Heading
        }
        delegate: ItemDelegate {
            id: card
            required property int index
            required property var modelData
            readonly property bool suggested: index === root.screen.suggestedMode

            objectName: "mode" + modelData.label.replace(" ", "")
            width: ListView.view.width
            padding: 12
            // A stop of the Tab chain, as a delegate is not by default.
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.label
            Accessible.onPressAction: root.screen._onModeSelected(index)
            Accessible.description: suggested ? qsTr("Suggested") : ""
            onClicked: root.screen._onModeSelected(index)
            Keys.onReturnPressed: root.screen._onModeSelected(index)

            background: Rectangle {
                radius: 12
                color: card.suggested ? Theme.secondaryContainer
                     : card.hovered ? Theme.surfaceContainerHighest : Theme.surfaceContainer
                border.width: card.visualFocus || card.activeFocus && card.suggested ? 2 : 0
                border.color: Theme.primary
            }
            contentItem: RowLayout {
                spacing: 16
                Rectangle {
                    implicitWidth: 44
                    implicitHeight: 44
                    radius: 22
                    color: Theme.primary
                    Icon { anchors.centerIn: parent; name: card.modelData.icon; color: Theme.onPrimary }
                }
                Label {
                    Layout.fillWidth: true
                    text: card.modelData.label
                    font.pixelSize: 17
                    color: Theme.onSurface
                }
                Label {
                    objectName: "suggestedMark"
                    visible: card.suggested
                    text: qsTr("Suggested")
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: Theme.primary
                    Accessible.ignored: true
                }
                Icon { name: "arrow_forward"; color: Theme.onSurfaceVariant }
            }
        }
    }
}
