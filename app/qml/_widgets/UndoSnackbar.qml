import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// "<title> practised" and "Undo" above the bottom of the window while the
// navigator offers an undo; Ctrl+Z while it shows does what the button does. The C++
// side decides how long it stands.
Popup {
    id: root

    required property Navigator navigator

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height - 88
    width: Math.min(parent.width - 24, 560)
    padding: 6
    leftPadding: 16
    closePolicy: Popup.NoAutoClose
    modal: false
    focus: false

    background: Rectangle {
        radius: 4
        color: Theme.inverseSurface
    }

    contentItem: RowLayout {
        spacing: 8
        Label {
            id: message
            objectName: "undoSnackbarText"
            Layout.fillWidth: true
            color: Theme.inverseOnSurface
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
        Button {
            id: undoButton
            objectName: "undoButton"
            text: qsTr("Undo")
            flat: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: qsTr("Undo the grade")
            Accessible.description: qsTr("Ctrl+Z")
            contentItem: Label {
                text: undoButton.text
                font.bold: true
                color: Theme.primaryContainer
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 4
                color: undoButton.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
                border.width: undoButton.visualFocus ? 2 : 0
                border.color: Theme.primaryContainer
            }
            onClicked: root.navigator.undo()
            Accessible.onPressAction: root.navigator.undo()
        }
    }

    Shortcut {
        sequences: [StandardKey.Undo]
        context: Qt.ApplicationShortcut
        enabled: root.opened
        onActivated: root.navigator.undo()
    }

    Connections {
        target: root.navigator
        function onUndoOffered(text) {
            message.text = text
            root.open()
        }
        function onUndoWithdrawn() { root.close() }
    }
}
