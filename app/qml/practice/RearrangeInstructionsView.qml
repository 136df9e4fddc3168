import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// "How to Play": "OK" remembers it was seen; a click beside it or Escape
// only closes it.
ModalLayer {
    id: root

    required property RearrangeInstructions screen

    accessibleName: screen.title
    onOutsideClicked: root.screen.dismiss()
    Keys.onEscapePressed: root.screen.dismiss()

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
        CustomButton {
            objectName: "instructionsOk"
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
