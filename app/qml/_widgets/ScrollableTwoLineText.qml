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
        // Each line exactly font size × line height, as the box's height
        // assumes (a proportional line height would scale the font's own
        // line spacing and cut the first line off).
        lineHeightMode: Text.FixedHeight
        lineHeight: root.fontSize * root.lineHeight
        color: Theme.onSurface
        onImplicitHeightChanged: root.contentY = Math.max(0, implicitHeight - root.height)
    }
}
