import QtQuick
import QtQuick.Controls
import Kardia

Page {
    header: UserAppBar { title: qsTr("Practice") }
    background: Rectangle { color: Theme.surface }

    PlaceholderNote {
        anchors.centerIn: parent
        icon: "sports_esports"
        text: qsTr("Your practice list will appear here.")
    }
}
