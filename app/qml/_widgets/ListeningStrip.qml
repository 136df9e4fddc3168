import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The player of listening, at the foot of every page while it is under way:
// the item's title, "3 of 12", and previous, play/pause, next and stop.
Rectangle {
    id: root

    objectName: "listeningStrip"
    visible: DueListening.active
    implicitHeight: visible ? 56 : 0
    color: Theme.secondaryContainer
    Accessible.role: Accessible.ToolBar
    Accessible.name: qsTr("Listening")

    // Space pauses and resumes, N and P move on and back, from any page. A
    // text field keeps its letters and Space (it claims them before any
    // shortcut), and a control reached by the keyboard keeps Space, which
    // presses it; what such a control leaves comes back through handleKey.
    readonly property bool keyboardOnControl: Window.activeFocusItem ? Window.activeFocusItem.visualFocus === true
                                                                      : false

    function handleKey(event) {
        if (DueListening.active && event.key === Qt.Key_Space && event.modifiers === Qt.NoModifier) {
            DueListening.playPause()
            event.accepted = true
        }
    }

    Shortcut {
        sequence: "Space"
        enabled: DueListening.active && !root.keyboardOnControl
        onActivated: DueListening.playPause()
    }
    Shortcut {
        sequence: "N"
        enabled: DueListening.active
        onActivated: DueListening.next()
    }
    Shortcut {
        sequence: "P"
        enabled: DueListening.active
        onActivated: DueListening.previous()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 4

        Icon {
            name: "headphones"
            color: Theme.onSurface
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            spacing: 0
            Label {
                objectName: "listeningTitle"
                Layout.fillWidth: true
                text: DueListening.title
                elide: Text.ElideRight
                font.bold: true
                color: Theme.onSurface
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Label {
                objectName: "listeningPosition"
                text: DueListening.position
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        IconButton {
            objectName: "listeningPrevious"
            iconName: "skip_previous"
            label: qsTr("Previous item (P)")
            onClicked: DueListening.previous()
        }
        IconButton {
            objectName: "listeningPlayPause"
            iconName: DueListening.playing ? "pause" : "play_arrow"
            label: DueListening.playing ? qsTr("Pause (Space)") : qsTr("Play (Space)")
            onClicked: DueListening.playPause()
        }
        IconButton {
            objectName: "listeningNext"
            iconName: "skip_next"
            label: qsTr("Next item (N)")
            onClicked: DueListening.next()
        }
        IconButton {
            objectName: "listeningStop"
            iconName: "stop"
            label: qsTr("Stop listening")
            onClicked: DueListening.stop()
        }
    }
}
