import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// An outlined single-line field with its label, placeholder and the
// validation message under it once the user has edited it or the caller
// says so through `interacted` (a binding of the caller's that stays bound).
ColumnLayout {
    id: root

    property alias text: field.text
    property alias field: field
    property string label
    property string hint
    property string errorText
    property bool interacted: false
    readonly property bool showsError: (interacted || internal.edited) && errorText.length > 0
    signal accepted()

    spacing: 4

    QtObject {
        id: internal
        property bool edited: false
    }

    Label {
        text: root.label
        color: root.showsError ? Theme.error : (field.activeFocus ? Theme.primary : Theme.onSurfaceVariant)
        font.pixelSize: 13
        Accessible.ignored: true // the field carries the label as its name
    }

    TextField {
        id: field
        Layout.fillWidth: true
        placeholderText: root.hint
        Accessible.name: root.label
        Accessible.description: root.showsError ? root.errorText : ""
        onTextEdited: internal.edited = true
        onAccepted: root.accepted()
    }

    Label {
        objectName: "errorText"
        visible: root.showsError
        text: root.errorText
        color: Theme.error
        font.pixelSize: 12
        Accessible.ignored: !root.showsError
    }
}
