import QtQuick
import QtQuick.Controls
import Kardia

// A button coloured by its type ("primary", "secondary", or "destructive" for
// one that removes something for good); enabled exactly
// when it has an action. Only as large as its label. Qt 6.4 carries out no
// accessibility press action on a button of its own, so the button here and
// in the other button widgets handles it.
Button {
    id: root

    property string label
    property string type: "primary"
    property var pressAction: null

    readonly property bool primary: type === "primary"
    readonly property bool destructive: type === "destructive"
    readonly property int elevation: primary || destructive ? 2 : 0
    // Disabled: the surface's own ink, faint, so it reads in light and dark.
    readonly property color fill: !enabled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.12)
                                           : destructive ? Theme.error : primary ? Theme.primary : Theme.secondary
    readonly property color ink: !enabled ? Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.45)
                                          : destructive ? Theme.onError : primary ? Theme.onPrimary : Theme.onSecondary

    text: label
    enabled: pressAction !== null
    Accessible.name: label
    Accessible.onPressAction: if (pressAction) pressAction()
    padding: 10
    leftPadding: 24
    rightPadding: 24
    onClicked: if (pressAction) pressAction()

    contentItem: Label {
        text: root.label
        color: root.ink
        font.bold: true
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Item {
        implicitWidth: 64
        implicitHeight: 40

        // The shadow of the raised (primary) button.
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: root.elevation
            anchors.bottomMargin: -root.elevation
            radius: height / 2
            color: "#000000"
            opacity: root.enabled && root.elevation > 0 ? 0.18 : 0
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: root.down ? Qt.darker(root.fill, 1.12) : (root.hovered ? Qt.lighter(root.fill, 1.06) : root.fill)
        }
        FocusRing {
            shown: root.visualFocus
            radius: height / 2
        }
    }
}
