import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kardia

// A button coloured by its type ("primary" or "secondary"); enabled exactly
// when it has an action.
Button {
    id: root

    property string label
    property string type: "primary"
    property var pressAction: null

    readonly property bool primary: type === "primary"

    text: label
    enabled: pressAction !== null
    Accessible.name: label
    Material.elevation: primary ? 2 : 0
    Material.background: enabled ? (primary ? Theme.primary : Theme.secondary) : "#E0E0E0"
    Material.foreground: enabled ? (primary ? Theme.onPrimary : Theme.onSecondary) : "#757575"
    onClicked: if (pressAction) pressAction()
}
