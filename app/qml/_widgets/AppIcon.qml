import QtQuick
import Kardia

// The application's mark: a heart on a tonal disc.
Rectangle {
    property int size: 96

    implicitWidth: size
    implicitHeight: size
    radius: size / 2
    color: Theme.primaryContainer
    Accessible.role: Accessible.Graphic
    Accessible.name: qsTr("Kardia")

    Icon {
        anchors.centerIn: parent
        name: "favorite"
        size: parent.size * 0.55
        color: Theme.primary
    }
}
