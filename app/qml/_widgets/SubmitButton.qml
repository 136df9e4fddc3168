import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Kardia

// "Continue" with a login icon. It always takes presses but only submits
// while `submitEnabled` is true.
Button {
    id: root

    property bool submitEnabled: false
    property string label: qsTr("Continue")
    signal submit()

    Accessible.name: label
    Accessible.onPressAction: if (submitEnabled) submit()
    Material.elevation: submitEnabled ? 1 : 0
    opacity: submitEnabled ? 1 : 0.6
    onClicked: if (submitEnabled) submit()

    contentItem: RowLayout {
        spacing: 8
        Icon { name: "login"; size: 18; color: Theme.primary }
        Label { text: root.label; color: Theme.primary; font.bold: true }
    }
    FocusRing { parent: root.background; shown: root.visualFocus; radius: 4 }
}
