import QtQuick
import QtQuick.Controls
import Kardia

// A modal busy indicator while work runs.
ModalLayer {
    required property SpinnerDialog screen

    showCard: false
    accessibleName: qsTr("Working")

    BusyIndicator {
        running: true
        focus: true
        Accessible.name: qsTr("Working")
    }
}
