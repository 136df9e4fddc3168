import QtQuick
import QtQuick.Controls
import Kardia

// Where an item stands in the schedule: "Overdue 4 days", "Due today", "New",
// "Tomorrow", "In 6 days"; the colour follows the kind.
Rectangle {
    id: root

    property string text
    // overdue, dueToday, new or later
    property string kind

    readonly property color fill: kind === "overdue" ? Theme.error
                                : kind === "dueToday" ? Theme.primary
                                : kind === "new" ? Theme.secondaryContainer
                                : Theme.surfaceContainerHighest
    readonly property color ink: kind === "overdue" ? Theme.surface
                               : kind === "dueToday" ? Theme.onPrimary
                               : Theme.onSurface

    visible: text.length > 0
    implicitWidth: label.implicitWidth + 20
    implicitHeight: 26
    radius: 13
    color: fill
    Accessible.ignored: true

    Label {
        id: label
        anchors.centerIn: parent
        text: root.text
        font.pixelSize: 12
        font.weight: Font.Medium
        color: root.ink
    }
}
