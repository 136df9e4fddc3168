import QtQuick
import QtQuick.Controls
import Kardia

ScreenPage {
    id: root

    required property TagScreen screen

    header: UserAppBar { title: root.screen.title; screen: root.screen }

    PlaceholderNote {
        anchors.centerIn: parent
        icon: "label"
        text: qsTr("The items of this tag will appear here.")
    }
}
