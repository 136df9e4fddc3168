import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// A mode screen's title bar: the mode's icon where a back arrow would be;
// the screen is left only through its own buttons.
ToolBar {
    id: root

    property string title
    property string icon
    property string modeLabel

    implicitHeight: 56
    background: Rectangle { color: Theme.surface }

    RowLayout {
        anchors.fill: parent
        spacing: 12
        Icon {
            Layout.leftMargin: 16
            name: root.icon
            color: Theme.primary
            Accessible.ignored: false
            Accessible.role: Accessible.Graphic
            Accessible.name: root.modeLabel
        }
        Label {
            Layout.fillWidth: true
            text: root.title
            color: Theme.onSurface
            font.pixelSize: 22
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }
    }
}
