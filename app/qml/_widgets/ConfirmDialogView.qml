import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// A question with "Cancel", a confirming button and, when it has one, a
// third answer.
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
            objectName: "confirmMessage"
            Layout.fillWidth: true
            text: root.screen.message
            color: Theme.onSurfaceVariant
            wrapMode: Text.Wrap
        }
        // Side by side, or stacked when a third answer would not fit beside them.
        GridLayout {
            Layout.alignment: Qt.AlignRight
            columns: root.screen.alternativeLabel !== "" ? 1 : 2
            columnSpacing: 8
            rowSpacing: 8
            CustomButton {
                objectName: "confirmAlternative"
                Layout.alignment: Qt.AlignRight
                visible: root.screen.alternativeLabel !== ""
                label: root.screen.alternativeLabel
                type: "secondary"
                pressAction: () => root.screen.chooseAlternative()
            }
            CustomButton {
                objectName: "confirmCancel"
                Layout.alignment: Qt.AlignRight
                label: root.screen.cancelLabel
                type: "secondary"
                pressAction: () => root.screen.answer(false)
                focus: true
                Keys.onEscapePressed: root.screen.answer(false)
            }
            CustomButton {
                objectName: "confirmOk"
                Layout.alignment: Qt.AlignRight
                label: root.screen.confirmLabel
                type: root.screen.destructive ? "destructive" : "primary"
                pressAction: () => root.screen.answer(true)
            }
        }
    }
}
