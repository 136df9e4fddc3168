import QtQuick
import QtQuick.Controls
import Kardia

ScreenPage {
    id: root

    required property PracticeItemsScreen screen

    header: UserAppBar { title: qsTr("Practicing"); screen: root.screen }

    PlaceholderNote {
        anchors.centerIn: parent
        icon: "sports_esports"
        text: qsTr("Your practice list will appear here.")
    }
}
