import QtQuick
import QtQuick.Layouts
import Kardia

// "… Later" while the mode is not completed, "Completed" once it is; both
// leave the mode screen through its _done.
RowLayout {
    id: root

    required property PracticeModeScreen screen
    property string laterLabel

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
