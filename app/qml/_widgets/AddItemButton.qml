import QtQuick
import QtQuick.Controls
import Kardia

// The floating "+" that opens the editor for a new item. Put it on the page
// itself (parent: the ScreenPage), so it sits in the window's corner and not
// over the text column.
RoundButton {
    id: root

    objectName: "addItemButton"
    z: 1
    anchors.right: parent.right
    anchors.bottom: parent.bottom
    anchors.margins: 16
    width: 56
    height: 56
    focusPolicy: Qt.StrongFocus
    Accessible.name: qsTr("Add Item")
    Accessible.onPressAction: clicked()
    // Only while the button shows: a page left behind takes its tooltip along.
    ToolTip.visible: (hovered || visualFocus) && visible
    ToolTip.text: qsTr("Add Item")
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Icon { name: "add"; color: Theme.onPrimary }
    background: Rectangle {
        radius: 16
        color: root.down ? Qt.darker(Theme.primary, 1.12) : Theme.primary
        border.width: root.visualFocus ? 2 : 0
        border.color: Theme.onSurface
    }
}
