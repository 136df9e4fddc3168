import QtQuick
import QtQuick.Controls
import Kardia

Page {
    id: root

    required property BrowseScreen screen

    header: UserAppBar { title: qsTr("Browsing"); screen: root.screen }
    background: Rectangle { color: Theme.surface }

    PlaceholderNote {
        anchors.centerIn: parent
        icon: "travel_explore"
        text: qsTr("The shared library will appear here.")
    }
}
