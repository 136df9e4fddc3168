import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

Dialog {
    id: root

    required property AlertDialog screen

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent.width - 48, 420)
    modal: true
    visible: true
    closePolicy: Popup.NoAutoClose
    title: screen.title
    Accessible.name: screen.title

    contentItem: ScrollView {
        implicitHeight: Math.min(message.implicitHeight, root.parent.height * 0.5)
        Label {
            id: message
            width: root.availableWidth
            text: root.screen.message
            wrapMode: Text.Wrap
        }
    }

    footer: RowLayout {
        Item { Layout.fillWidth: true }
        CustomButton {
            objectName: "alertOk"
            Layout.margins: 12
            label: qsTr("OK")
            type: "secondary"
            pressAction: () => root.screen.ok()
            focus: true
            Keys.onReturnPressed: root.screen.ok()
        }
    }
}
