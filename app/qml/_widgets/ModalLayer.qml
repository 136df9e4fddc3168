import QtQuick
import QtQuick.Controls
import Kardia

// A modal layer over the page it is drawn on: a scrim that takes every
// pointer event and a centred card. Screens opened later cover it, which is
// what a popup in the window's overlay could not do. It takes the keyboard
// focus when shown.
FocusScope {
    id: root

    default property alias content: card.contentData
    property bool showCard: true
    property string accessibleName
    // A click on the scrim beside the card; dialogs that may be dismissed so
    // close on it.
    signal outsideClicked()

    anchors.fill: parent
    z: 1000
    Component.onCompleted: forceActiveFocus()

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.32
    }
    MouseArea {
        id: scrim
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: (wheel) => wheel.accepted = true
        onClicked: (mouse) => {
            const inCard = card.contains(scrim.mapToItem(card, mouse.x, mouse.y))
            if (!inCard)
                root.outsideClicked()
        }
    }

    Pane {
        id: card
        anchors.centerIn: parent
        width: root.showCard ? Math.min(root.width - 48, 420) : implicitWidth
        padding: root.showCard ? 24 : 0
        focus: true
        Accessible.role: Accessible.Dialog
        Accessible.name: root.accessibleName
        background: Rectangle {
            visible: root.showCard
            radius: 28
            color: Theme.surfaceContainerHighest
        }
    }
}
