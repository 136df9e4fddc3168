import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Title, scrolling message and one "OK" button; only "OK" closes it.
ModalLayer {
    id: root

    required property AlertDialog screen

    accessibleName: screen.title

    ColumnLayout {
        width: parent.width
        spacing: 16

        Label {
            Layout.fillWidth: true
            text: root.screen.title
            font.pixelSize: 22
            color: Theme.onSurface
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(message.implicitHeight, root.height * 0.5)
            Label {
                id: message
                width: root.width > 0 ? Math.min(root.width - 48, 420) - 48 : 0
                text: root.screen.message
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        CustomButton {
            objectName: "alertOk"
            Layout.alignment: Qt.AlignRight
            label: qsTr("OK")
            type: "secondary"
            pressAction: () => root.screen.ok()
            focus: true
            Keys.onReturnPressed: root.screen.ok()
            Keys.onEnterPressed: root.screen.ok()
        }
    }
}
