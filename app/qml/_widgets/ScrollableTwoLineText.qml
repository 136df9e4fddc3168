import QtQuick
import QtQuick.Controls
import Kardia

// Exactly two lines high, wrapping, kept scrolled to the end of the text;
// the user can scroll back.
Flickable {
    id: root

    property alias text: label.text
    property alias textFormat: label.textFormat
    property int fontSize: 18
    property real lineHeight: 1.2

    implicitHeight: fontSize * lineHeight * 2
    contentWidth: width
    contentHeight: label.implicitHeight
    clip: true
    boundsBehavior: Flickable.DragAndOvershootBounds

    Label {
        id: label
        width: root.width
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: root.fontSize
        lineHeight: root.lineHeight
        color: Theme.onSurface
        onImplicitHeightChanged: root.contentY = Math.max(0, implicitHeight - root.height)
    }
}
