import QtQuick
import QtQuick.Controls
import Kardia

ScreenPage {
    id: root

    required property BrowseScreen screen

    header: UserAppBar { title: qsTr("Browsing"); screen: root.screen }

    PlaceholderNote {
        anchors.centerIn: parent
        icon: "travel_explore"
        text: qsTr("The shared library will appear here.")
    }
}
