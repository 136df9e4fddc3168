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

    NavigatorView {
        anchors.fill: parent
        focus: true
        navigator: NavService.navigator
    }
}
