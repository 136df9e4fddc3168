import QtQuick
import QtQuick.Controls
import Kardia

// Mirrors a C++ Navigator: its screens on a StackView, its dialogs as modal
// popups above, and its message bars at the bottom.
Item {
    id: root

    required property Navigator navigator

    function viewUrl(screen) {
        return "qrc:/Kardia/qml/" + screen.view
    }

    // Brings the StackView in line with the navigator's screens: pops down to
    // the common part, then pushes what is new.
    function sync() {
        const screens = navigator.screens
        let common = 0
        while (common < stack.depth && common < screens.length
               && stack.get(common, StackView.DontLoad).screen === screens[common])
            ++common
        const instantly = stack.depth === 0
        if (common === 0 && stack.depth > 0 && screens.length > 0) {
            stack.replace(null, page, { screen: screens[0] })
            common = 1
        } else if (common < stack.depth) {
            stack.pop(common === 0 ? null : stack.get(common - 1, StackView.DontLoad))
        }
        for (let i = common; i < screens.length; ++i)
            stack.push(page, { screen: screens[i] }, instantly ? StackView.Immediate : StackView.PushTransition)
    }

    Component {
        id: page
        Loader {
            required property Screen screen
            Component.onCompleted: setSource(root.viewUrl(screen), { screen: screen })
        }
    }

    StackView {
        id: stack
        anchors.fill: parent
        focus: true
    }

    Repeater {
        model: root.navigator.dialogs
        delegate: Loader {
            required property Screen modelData
            Component.onCompleted: setSource(root.viewUrl(modelData), { screen: modelData })
        }
    }

    Snackbar {
        id: snackbar
    }

    Connections {
        target: root.navigator
        function onStackChanged() { root.sync() }
        function onSnackbarRequested(message) { snackbar.show(message) }
    }

    Component.onCompleted: {
        navigator.attachView()
        sync()
    }
    Component.onDestruction: navigator.detachView()
}
