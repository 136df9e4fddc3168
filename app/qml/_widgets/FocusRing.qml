import QtQuick
import Kardia

// The keyboard focus outline of a control: a ring just outside its parent,
// shown while `shown` (usually the control's visualFocus).
Rectangle {
    property bool shown: false
    property real gap: 3

    anchors.fill: parent
    anchors.margins: -gap
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
    visible: shown
    Accessible.ignored: true
}
