import QtQuick
import QtQuick.Controls
import Kardia

// Bars of one or more series, one bar per day, stacked or (grouped) side by
// side; the label below tells the day under the pointer or the keyboard cursor.
ChartCursor {
    id: root

    // One list of values per bar, series in the order of `colors`.
    property var bars: []
    property var colors: []
    property int maxValue: 1
    property var labelOf: i => ""
    property var barLabels: []
    property real chartHeight: 120
    property string summary
    property bool grouped: false
    // Told in one line in place of the bars when every value is nought.
    property string emptyText
    readonly property bool empty: emptyText !== "" && bars.every(values => values.every(value => value <= 0))

    count: bars.length
    implicitHeight: empty ? emptyLabel.implicitHeight
                          : chartHeight + axis.implicitHeight + dayText.implicitHeight + 12
    activeFocusOnTab: !empty

    Label {
        id: emptyLabel
        objectName: root.objectName + "Empty"
        visible: root.empty
        width: parent.width
        wrapMode: Text.Wrap
        text: root.emptyText
        color: Theme.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Accessible.role: Accessible.Chart
    Accessible.description: shown >= 0 ? labelOf(shown) : summary

    Row {
        id: barRow
        visible: !root.empty
        width: parent.width
        height: root.chartHeight
        spacing: 3
        Repeater {
            model: root.bars
            delegate: Item {
                id: bar
                required property int index
                required property var modelData
                width: (barRow.width - (root.count - 1) * barRow.spacing) / Math.max(1, root.count)
                height: barRow.height

                Rectangle {
                    anchors.fill: parent
                    radius: 3
                    color: bar.index === root.shown ? Theme.surfaceContainerHighest : "transparent"
                    border.width: root.activeFocus && bar.index === root.cursor ? 2 : 0
                    border.color: Theme.onSurface
                }
                Row {
                    visible: root.grouped
                    anchors.fill: parent
                    anchors.leftMargin: 2
                    anchors.rightMargin: 2
                    Repeater {
                        model: root.grouped ? bar.modelData.length : 0
                        delegate: Rectangle {
                            required property int index
                            width: parent.width / bar.modelData.length
                            height: root.chartHeight * bar.modelData[index] / Math.max(1, root.maxValue)
                            y: parent.height - height
                            color: root.colors[index]
                        }
                    }
                }
                Column {
                    visible: !root.grouped
                    anchors.bottom: parent.bottom
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width - 4
                    Repeater {
                        // Top series first, so the first series sits on the axis.
                        model: bar.modelData.length
                        delegate: Rectangle {
                            required property int index
                            readonly property int series: bar.modelData.length - 1 - index
                            width: parent.width
                            height: root.chartHeight * bar.modelData[series] / Math.max(1, root.maxValue)
                            color: root.colors[series]
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    hoverEnabled: true
                    onEntered: root.hovered = bar.index
                    onExited: if (root.hovered === bar.index) root.hovered = -1
                    onClicked: { root.forceActiveFocus(); root.cursor = bar.index }
                }
            }
        }
    }

    Row {
        id: axis
        visible: !root.empty
        anchors.top: barRow.bottom
        anchors.topMargin: 2
        width: parent.width
        spacing: barRow.spacing
        Repeater {
            model: root.barLabels
            // A label centred under its bar, free to reach over the bars
            // beside it, which go without.
            delegate: Item {
                required property string modelData
                width: (axis.width - (root.count - 1) * axis.spacing) / Math.max(1, root.count)
                implicitHeight: axisLabel.implicitHeight
                Label {
                    id: axisLabel
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: parent.modelData
                    font.pixelSize: 10
                    color: Theme.onSurfaceVariant
                    Accessible.ignored: true
                }
            }
        }
    }

    Label {
        id: dayText
        visible: !root.empty
        anchors.top: axis.bottom
        anchors.topMargin: 6
        text: root.shown >= 0 ? root.labelOf(root.shown) : " "
        color: Theme.onSurface
        Accessible.ignored: true
    }
}
