import QtQuick
import QtQuick.Controls
import Kardia

Item {
    id: root

    readonly property MyApp app: MyApp {}

    opacity: 0
    Component.onCompleted: opacity = 1
    Behavior on opacity { NumberAnimation { duration: root.app.themeAnimationMs } }

    Label {
        anchors.centerIn: parent
        text: qsTr("Kardia")
        font.pixelSize: 28
        color: Theme.primary
    }
}
