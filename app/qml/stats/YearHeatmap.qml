import QtQuick
import QtQuick.Controls
import Kardia

// A year of days as weeks (columns, Monday on top), shaded by the number of
// practices, with the months above and the weekdays beside. The cells share
// the width; where it is too narrow for the whole year, the oldest weeks give
// way, so today's column is always in view. The view below it tells the
// count of the day `shown`.
ChartCursor {
    id: root

    required property StatsScreen screen
    readonly property int gap: 3
    readonly property int weekdayWidth: 32
    readonly property int monthHeight: 18
    readonly property int weeks: Math.ceil(count / 7)
    // From cell to cell: the width shared, within a readable range.
    readonly property real pitch: Math.max(11, Math.min(22, (width - weekdayWidth) / Math.max(1, weeks)))
    readonly property int shownWeeks: Math.max(1, Math.min(weeks, Math.floor((width - weekdayWidth) / pitch)))
    readonly property int firstWeek: weeks - shownWeeks
    readonly property real cell: pitch - gap

    count: screen.yearCounts.length
    step: 7
    bigStep: 1
    firstShown: firstWeek * 7
    implicitWidth: weekdayWidth + weeks * 11
    implicitHeight: monthHeight + 7 * pitch

    Accessible.role: Accessible.Chart
    Accessible.name: qsTr("Practices per day over the last year")
    Accessible.description: shown >= 0 ? screen.dayLabel(shown) : screen.yearSummary

    // The left edge of a week's column.
    function xOf(week) { return weekdayWidth + (week - firstWeek) * pitch }

    Repeater {
        model: root.screen.yearMonths
        delegate: Label {
            required property var modelData
            // Only where the whole name fits before the right edge.
            visible: modelData.week >= root.firstWeek && root.xOf(modelData.week) + implicitWidth <= root.width
            x: root.xOf(modelData.week)
            text: modelData.label
            font.pixelSize: 11
            color: Theme.onSurfaceVariant
            Accessible.ignored: true
        }
    }

    Repeater {
        model: [qsTr("Mon"), "", qsTr("Wed"), "", qsTr("Fri"), "", ""]
        delegate: Label {
            required property int index
            required property string modelData
            y: root.monthHeight + index * root.pitch + (root.cell - height) / 2
            text: modelData
            font.pixelSize: 11
            color: Theme.onSurfaceVariant
            Accessible.ignored: true
        }
    }

    Repeater {
        model: root.screen.yearCounts
        delegate: Rectangle {
            required property int index
            required property int modelData
            readonly property int week: Math.floor(index / 7)
            visible: week >= root.firstWeek
            objectName: index === root.count - 1 ? "heatmapToday" : ""
            x: root.xOf(week)
            y: root.monthHeight + (index % 7) * root.pitch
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
        x: root.weekdayWidth
        y: root.monthHeight
        width: root.shownWeeks * root.pitch
        height: 7 * root.pitch
        hoverEnabled: true
        function indexAt(mx, my) {
            const i = (root.firstWeek + Math.floor(mx / root.pitch)) * 7 + Math.floor(my / root.pitch)
            return i >= 0 && i < root.count ? i : -1
        }
        onPositionChanged: mouse => root.hovered = indexAt(mouse.x, mouse.y)
        onExited: root.hovered = -1
        onClicked: mouse => { root.forceActiveFocus(); const i = indexAt(mouse.x, mouse.y); if (i >= 0) root.cursor = i }
    }
}
