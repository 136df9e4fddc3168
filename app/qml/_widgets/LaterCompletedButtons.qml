import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// "… Later" while the mode is not completed, "Completed" once it is; both
// leave the mode screen through its _done. Above them, once completed, the
// one line on how the mode went (none for study).
ColumnLayout {
    id: root

    required property PracticeModeScreen screen
    property string laterLabel

    spacing: 8

    Label {
        objectName: "outcomeLine"
        Layout.fillWidth: true
        visible: root.screen.completed && text.length > 0
        text: root.screen.outcome
        Accessible.name: text
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        font.pixelSize: 16
        font.weight: Font.Medium
        color: Theme.onSurface
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: 12

        Item { Layout.fillWidth: true }
        CustomButton {
            objectName: "laterButton"
            label: root.laterLabel
            type: "secondary"
            pressAction: !root.screen.completed && !root.screen.busy ? () => root.screen._done() : null
        }
        CustomButton {
            objectName: "completedButton"
            label: "Completed"
            type: "primary"
            pressAction: root.screen.completed && !root.screen.busy ? () => root.screen._done() : null
        }
        Item { Layout.fillWidth: true }
    }
}
