import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// What a screen shows when its load failed ("Needs a connection" when the
// server is out of reach), with a way to try again; it stands in for an
// empty list and for an alert.
ColumnLayout {
    id: root

    property string text
    // What "Try again" loads, for a screen reader ("Try again to load the tags").
    property string retryName: qsTr("Try again")
    signal retry()

    spacing: 12

    PlaceholderNote {
        Layout.alignment: Qt.AlignHCenter
        icon: "cloud_off"
        text: root.text
    }
    Button {
        objectName: "loadProblemRetry"
        Layout.alignment: Qt.AlignHCenter
        text: qsTr("Try again")
        Accessible.name: root.retryName
        Accessible.onPressAction: root.retry()
        onClicked: root.retry()
        Keys.onReturnPressed: root.retry()
        Keys.onEnterPressed: root.retry()
    }
}
