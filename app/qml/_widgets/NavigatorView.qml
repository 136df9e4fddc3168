import QtQuick
import QtQuick.Controls
import Kardia

// Mirrors a C++ Navigator: each screen is a page of a StackView, the dialogs
// above a screen are drawn on its page (so a screen opened later covers
// them), and message bars show at the bottom. A page or dialog tells the
// navigator when it has gone, so its closed screen can be released.
FocusScope {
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
        id: dialogView
        Loader {
            required property Screen modelData
            anchors.fill: parent
            z: 1000
            focus: true
            Component.onCompleted: setSource(root.viewUrl(modelData), { screen: modelData })
            Component.onDestruction: root.navigator.releaseScreen(modelData)
        }
    }

    Component {
        id: page
        FocusScope {
            id: pageItem
            required property Screen screen
            readonly property bool covered: screen.dialogs.length > 0

            Loader {
                anchors.fill: parent
                focus: !pageItem.covered
                enabled: !pageItem.covered
                Component.onCompleted: setSource(root.viewUrl(pageItem.screen), { screen: pageItem.screen })
            }
            Repeater {
                model: pageItem.screen.dialogs
                delegate: dialogView
            }
            StackView.onRemoved: root.navigator.releaseScreen(screen)
        }
    }

    StackView {
        id: stack
        objectName: "navigatorStack"
        anchors.fill: parent
        focus: true
    }

    // Dialogs raised before any screen.
    Item {
        anchors.fill: parent
        visible: root.navigator.looseDialogs.length > 0
        Repeater {
            model: root.navigator.looseDialogs
            delegate: dialogView
        }
    }

    Snackbar {
        id: snackbar
    }

    UndoSnackbar {
        navigator: root.navigator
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
