import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// An outlined single-line field with its label, placeholder and the
// validation message under it once the user has interacted with it.
ColumnLayout {
    id: root

    property alias text: field.text
    property alias field: field
    property string label
    property string hint
    property string errorText
    property bool interacted: false
    signal accepted()

    spacing: 4

    Label {
        text: root.label
        color: root.interacted && root.errorText ? Theme.error : (field.activeFocus ? Theme.primary : Theme.onSurfaceVariant)
        font.pixelSize: 13
    }

    TextField {
        id: field
        Layout.fillWidth: true
        placeholderText: root.hint
        Accessible.name: root.label
        Accessible.description: root.errorText
        onTextEdited: root.interacted = true
        onAccepted: root.accepted()
    }

    Label {
        objectName: "errorText"
        visible: root.interacted && root.errorText.length > 0
        text: root.errorText
        color: Theme.error
        font.pixelSize: 12
    }
}
