import QtQuick
import QtQuick.Controls
import Kardia

// An item's practice text, in a scrolling area.
ScrollView {
    id: root

    property string text

    contentWidth: availableWidth
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Label {
        objectName: "itemText"
        width: root.availableWidth
        padding: 24
        text: root.text
        wrapMode: Text.Wrap
        font.pixelSize: 16
        lineHeight: 1.25
        color: Theme.onSurface
    }
}
