import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The mode choice: six modes, in order.
ScreenPage {
    id: root

    required property PracticeScreen screen

    title: root.screen.title

    header: UserAppBar {
        title: root.title
        screen: root.screen
        backAction: () => root.screen.goBack()
    }

    ListView {
        objectName: "modeList"
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        focus: true
        keyNavigationEnabled: true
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

            objectName: "mode" + modelData.label.replace(" ", "")
            width: ListView.view.width
            padding: 12
            // A stop of the Tab chain, as a delegate is not by default.
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData.label
            Accessible.onPressAction: root.screen._onModeSelected(index)
            onClicked: root.screen._onModeSelected(index)
            Keys.onReturnPressed: root.screen._onModeSelected(index)

            background: Rectangle {
                radius: 12
                color: card.hovered ? Theme.surfaceContainerHighest : Theme.surfaceContainer
                border.width: card.visualFocus ? 2 : 0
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
                Icon { name: "arrow_forward"; color: Theme.onSurfaceVariant }
            }
        }
    }
}
