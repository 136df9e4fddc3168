import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// A question with "Cancel" and a confirming button.
ModalLayer {
    id: root

    required property ConfirmDialog screen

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
        Label {
            Layout.fillWidth: true
            text: root.screen.message
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            CustomButton {
                objectName: "confirmCancel"
                label: qsTr("Cancel")
                type: "secondary"
                pressAction: () => root.screen.answer(false)
                focus: true
                Keys.onEscapePressed: root.screen.answer(false)
            }
            CustomButton {
                objectName: "confirmOk"
                label: root.screen.confirmLabel
                type: "primary"
                pressAction: () => root.screen.answer(true)
            }
        }
    }
}
