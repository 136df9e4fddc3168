import QtQuick
import QtQuick.Controls
import Kardia

Page {
    id: root

    required property BrowseTagScreen screen

    header: UserAppBar {
        title: root.screen.title
        screen: root.screen
    }
    background: Rectangle { color: Theme.surface }

    PlaceholderNote {
        anchors.centerIn: parent
        icon: "label"
        text: qsTr("The items of this tag will appear here.")
    }
}
