import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

ScreenPage {
    id: root

    required property SettingsScreen screen

    title: qsTr("Settings")

    header: UserAppBar { title: root.title; screen: root.screen }

    SwitchDelegate {
        id: darkMode
        objectName: "darkModeSwitch"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        text: qsTr("Dark Mode")
        checked: root.screen.isDarkMode
        Accessible.name: text
        onToggled: root.screen.setDarkMode(checked)
        FocusRing { shown: darkMode.visualFocus; gap: 0 }

        // A Material 3 switch: filled track when on, outlined when off.
        indicator: Rectangle {
            x: darkMode.width - width - darkMode.rightPadding
            y: (darkMode.height - height) / 2
            implicitWidth: 52
            implicitHeight: 32
            radius: height / 2
            color: darkMode.checked ? Theme.primary : Theme.surfaceContainerHighest
            border.width: darkMode.checked ? 0 : 2
            border.color: Theme.outline

            Rectangle {
                readonly property int size: darkMode.checked ? 24 : 16
                width: size
                height: size
                radius: size / 2
                anchors.verticalCenter: parent.verticalCenter
                x: darkMode.checked ? parent.width - width - 4 : 8
                color: darkMode.checked ? Theme.onPrimary : Theme.outline
                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }
    }
}
