import QtQuick
import QtQuick.Controls
import Kardia

// The base of every screen view: the theme's background, a header slot (the
// user title bar or a practice-mode bar), the body at a readable width on a
// wide window, and the keyboard focus on the page when it is shown. Its
// title names it for assistive technology.
Page {
    id: root

    // Lines of text stay readable on a wide window.
    property int maximumContentWidth: 760
    default property alias content: body.data

    focus: true
    Accessible.name: title
    background: Rectangle { color: Theme.surface }

    Item {
        id: body
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, root.maximumContentWidth)
    }
}
