import QtQuick
import QtQuick.Controls
import Kardia

Popup {
    required property SpinnerDialog screen

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    visible: true
    closePolicy: Popup.NoAutoClose
    background: null
    contentItem: BusyIndicator {
        running: true
        Accessible.name: qsTr("Working")
    }
}
