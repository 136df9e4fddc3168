import QtQuick
import Kardia

// A rounded surface raised by `elevation`: a soft shadow below it, deeper
// the higher it is raised, and a focus ring when asked for.
Item {
    id: root

    property int elevation: 1
    property color color: Theme.surfaceContainer
    property real radius: 8
    property bool focusRing: false

    implicitWidth: 64
    implicitHeight: 40

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: root.elevation
        anchors.bottomMargin: -root.elevation
        anchors.leftMargin: -root.elevation / 2
        anchors.rightMargin: -root.elevation / 2
        radius: root.radius
        color: "#000000"
        opacity: 0.08 + 0.05 * root.elevation
        visible: root.elevation > 0
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.color
    }
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: root.radius + 3
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
        visible: root.focusRing
    }
}
