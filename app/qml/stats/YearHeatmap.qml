import QtQuick
import Kardia

// A year of days as weeks (columns, Monday on top), shaded by the number of
// practices. The view below it tells the count of the day `shown`.
ChartCursor {
    id: root

    required property StatsScreen screen
    readonly property int cell: 13
    readonly property int gap: 3

    count: screen.yearCounts.length
    step: 7
    bigStep: 1
    implicitWidth: Math.ceil(count / 7) * (cell + gap)
    implicitHeight: 7 * (cell + gap)

    Accessible.role: Accessible.Chart
    Accessible.name: qsTr("Practices per day over the last year")
    Accessible.description: shown >= 0 ? screen.dayLabel(shown) : screen.yearSummary

    Repeater {
        model: root.screen.yearCounts
        delegate: Rectangle {
            required property int index
            required property int modelData
            x: Math.floor(index / 7) * (root.cell + root.gap)
            y: (index % 7) * (root.cell + root.gap)
            width: root.cell
            height: root.cell
            radius: 2
            color: modelData === 0 ? Theme.surfaceContainerHighest
                 : Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b,
                           0.3 + 0.7 * modelData / Math.max(1, root.screen.yearMax))
            border.width: root.activeFocus && index === root.cursor ? 2 : 0
            border.color: Theme.onSurface
        }
    }

    MouseArea {
        width: Math.ceil(root.count / 7) * (root.cell + root.gap)
        height: 7 * (root.cell + root.gap)
        hoverEnabled: true
        function indexAt(mx, my) {
            const i = Math.floor(mx / (root.cell + root.gap)) * 7 + Math.floor(my / (root.cell + root.gap))
            return i >= 0 && i < root.count ? i : -1
        }
        onPositionChanged: mouse => root.hovered = indexAt(mouse.x, mouse.y)
        onExited: root.hovered = -1
        onClicked: mouse => { root.forceActiveFocus(); const i = indexAt(mouse.x, mouse.y); if (i >= 0) root.cursor = i }
    }
}
