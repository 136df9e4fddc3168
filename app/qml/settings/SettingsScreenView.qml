import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

ScreenPage {
    id: root

    required property SettingsScreen screen

    title: qsTr("Settings")

    header: UserAppBar { title: root.title; screen: root.screen }

    LabelledSwitch {
        objectName: "darkModeSwitch"
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        text: qsTr("Dark Mode")
        checked: root.screen.isDarkMode
        onToggled: root.screen.setDarkMode(checked)
    }
}
