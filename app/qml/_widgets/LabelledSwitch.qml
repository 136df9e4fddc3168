import QtQuick
import QtQuick.Controls
import Kardia

// A switch across its row with its label before it, named by the label for
// assistive technology, drawn as a Material 3 switch: filled track when on,
// outlined when off.
SwitchDelegate {
    id: root

    Accessible.name: text
    FocusRing { shown: root.visualFocus; gap: 0 }

    indicator: Rectangle {
        x: root.width - width - root.rightPadding
        y: (root.height - height) / 2
        implicitWidth: 52
        implicitHeight: 32
        radius: height / 2
        color: root.checked ? Theme.primary : Theme.surfaceContainerHighest
        border.width: root.checked ? 0 : 2
        border.color: Theme.outline

        Rectangle {
            readonly property int size: root.checked ? 24 : 16
            width: size
            height: size
            radius: size / 2
            anchors.verticalCenter: parent.verticalCenter
            x: root.checked ? parent.width - width - 4 : 8
            color: root.checked ? Theme.onPrimary : Theme.outline
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
}
