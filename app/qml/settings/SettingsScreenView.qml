import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

Page {
    id: root

    required property SettingsScreen screen

    header: UserAppBar { title: qsTr("Settings"); screen: root.screen }
    background: Rectangle { color: Theme.surface }

    SwitchDelegate {
        objectName: "darkModeSwitch"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        text: qsTr("Dark Mode")
        checked: root.screen.isDarkMode
        Accessible.name: text
        onToggled: root.screen.setDarkMode(checked)
    }
}
