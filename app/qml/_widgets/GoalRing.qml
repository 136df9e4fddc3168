import QtQuick
import QtQuick.Controls
import QtQuick.Shapes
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
    Accessible.role: Accessible.ProgressBar
    Accessible.name: progress.text

    onTellingChanged: if (telling) progress.tell()
    Component.onCompleted: if (telling) progress.tell()

    Shape {
        objectName: "goalRingShape"
        width: root.diameter
        height: root.diameter
        anchors.verticalCenter: parent.verticalCenter
        // Smooth edges: the shape is drawn multisampled.
        layer.enabled: true
        layer.samples: 4
        Accessible.ignored: true

        ShapePath {
            strokeColor: Theme.surfaceContainerHighest
            strokeWidth: root.thickness
            fillColor: "transparent"
            PathAngleArc {
                centerX: root.diameter / 2
                centerY: root.diameter / 2
                radiusX: (root.diameter - root.thickness) / 2
                radiusY: radiusX
                startAngle: 0
                sweepAngle: 360
            }
        }
        ShapePath {
            // No dot of a cap before the first item.
            strokeColor: root.share > 0 ? Theme.primary : "transparent"
            strokeWidth: root.thickness
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: root.diameter / 2
                centerY: root.diameter / 2
                radiusX: (root.diameter - root.thickness) / 2
                radiusY: radiusX
                startAngle: -90
                sweepAngle: 360 * root.share
            }
        }
    }

    Label {
        objectName: "goalText"
        anchors.verticalCenter: parent.verticalCenter
        text: root.progress.text
        color: Theme.onSurfaceVariant
        font.pixelSize: 15
        Accessible.ignored: true
    }
}
