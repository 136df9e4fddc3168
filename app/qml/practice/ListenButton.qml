import QtQuick
import QtQuick.Controls
import Kardia

// "Listen (N)": everything due read aloud, one item after the other, hands
// free. Ctrl+L while the list shows.
CustomButton {
    id: root

    required property PracticeItemsScreen screen

    objectName: "listenButton"
    type: "secondary"
    label: qsTr("Listen (%1)").arg(root.screen.listenCount)
    pressAction: root.screen.listenCount > 0 ? () => root.screen.startListening() : null
    Accessible.description: qsTr("Listen to everything due or new, one item after the other (Ctrl+L)")

    Shortcut {
        sequence: "Ctrl+L"
        enabled: root.screen.listenCount > 0 && root.visible
        onActivated: root.screen.startListening()
    }
}
