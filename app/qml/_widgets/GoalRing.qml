import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Today's progress toward the daily goal: a ring that fills as items are
// practised, and "7 of 10 today" beside it. While it is in view, news of the
// goal reached is told once.
Row {
    id: root

    required property GoalProgress progress
    readonly property real share: Math.min(1, progress.done / Math.max(1, progress.goal))
    readonly property int diameter: 30
    readonly property int thickness: 4
    readonly property bool telling: visible && progress.news !== ""

    spacing: 8
    // Apart from the summary beside it in the practice list's bar.
    Layout.rightMargin: 12
    Accessible.role: Accessible.ProgressBar
    Accessible.name: progress.text

    onTellingChanged: if (telling) progress.tell()
    Component.onCompleted: if (telling) progress.tell()

    Canvas {
        id: ring
        objectName: "goalRingShape"
        width: root.diameter
        height: root.diameter
        anchors.verticalCenter: parent.verticalCenter
        Accessible.ignored: true

        readonly property real share: root.share
        readonly property color track: Theme.surfaceContainerHighest
        readonly property color fill: Theme.primary
        onShareChanged: requestPaint()
        onTrackChanged: requestPaint()
        onFillChanged: requestPaint()

        onPaint: {
            const context = getContext("2d")
            const centre = root.diameter / 2
            const radius = (root.diameter - root.thickness) / 2
            context.reset()
            context.lineWidth = root.thickness
            context.strokeStyle = track
            context.beginPath()
            context.arc(centre, centre, radius, 0, 2 * Math.PI)
            context.stroke()
            // From twelve o'clock, clockwise; no dot of a cap before the first item.
            if (share <= 0)
                return
            context.strokeStyle = fill
            context.lineCap = "round"
            context.beginPath()
            context.arc(centre, centre, radius, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * share)
            context.stroke()
        }
    }

    Label {
        objectName: "goalText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.progress.text
        color: Theme.onSurface
        font.pixelSize: 15
        font.weight: Font.Medium
        Accessible.ignored: true
    }
}
