import QtQuick
import QtQuick.Controls
import Kardia

// The root app object's view: the app navigator in the current theme. A
// focus scope holding the focus, so the shown screen gets the keyboard.
FocusScope {
    id: root
    objectName: "appView"
    focus: true

    readonly property MyApp app: MyApp {}

    opacity: 0
    Behavior on opacity { NumberAnimation { duration: root.app.themeAnimationMs } }
    Component.onCompleted: {
        app.start(Window.window)
        opacity = 1
    }

    // A Space that the control with the keyboard left alone: listening's.
    Keys.onPressed: event => listening.handleKey(event)

    NavigatorView {
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: listening.top }
        focus: true
        navigator: NavService.navigator
    }

    ListeningStrip {
        id: listening
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
    }
}
