import QtQuick
import QtQuick.Controls
import Kardia

// A transient message bar at the bottom of the current screen.
Popup {
    id: root

    property alias text: label.text

    function show(message) {
        label.text = message
        open()
        timer.restart()
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height - 88
    width: Math.min(parent.width - 24, 560)
    padding: 14
    closePolicy: Popup.NoAutoClose
    modal: false
    focus: false

    background: Rectangle {
        radius: 4
        color: Theme.inverseSurface
    }

    contentItem: Label {
        id: label
        objectName: "snackbarText"
        color: Theme.inverseOnSurface
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
    }

    Timer {
        id: timer
        interval: 4000
        onTriggered: root.close()
    }
}
