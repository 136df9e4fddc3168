import QtQuick
import QtQuick.Controls
import Kardia

// An item's tags as chips that wrap; a chip opens its tag in the Browse tab.
Flow {
    id: root

    property alias tags: widget.tags
    property alias currentTagId: widget.currentTagId

    spacing: 6

    ItemTagsWidget { id: widget }

    Repeater {
        model: widget.tags
        delegate: AbstractButton {
            id: chip
            required property int index
            required property var modelData

            objectName: "tagChip" + modelData.title
            focusPolicy: Qt.StrongFocus
            Accessible.role: Accessible.Button
            Accessible.name: modelData.title
            Accessible.onPressAction: widget.press(index)
            padding: 6
            leftPadding: 8
            rightPadding: 12
            onClicked: widget.press(index)
            Keys.onReturnPressed: widget.press(index)

            contentItem: Row {
                spacing: 4
                Icon { name: "sell"; size: 16; color: Theme.onSurfaceVariant; anchors.verticalCenter: parent.verticalCenter }
                Label {
                    text: chip.modelData.title
                    font.pixelSize: 13
                    color: Theme.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
            }
            background: Rectangle {
                radius: 8
                color: chip.hovered ? Theme.surfaceContainerHighest : "transparent"
                border.width: chip.visualFocus ? 2 : 1
                border.color: chip.visualFocus ? Theme.primary : Theme.outline
            }
        }
    }
}
