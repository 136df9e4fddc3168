import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The Stats tab: streaks, a year of practice days, the last 30 days by mode,
// items by stage and the due forecast. Each chart tells the count of a day
// under the pointer or the keyboard cursor, and sums itself up for screen
// readers. A history that did not load says so, with "Try again".
ScreenPage {
    id: root

    required property StatsScreen screen
    readonly property bool hasHistory: screen.history !== "missing"
    // One colour per practice mode, of hues told apart by most eyes
    // (Okabe and Ito's), neighbours in a stacked bar far apart; lighter on
    // a dark surface.
    readonly property var modeColors: Theme.surface.hslLightness < 0.5
        ? ["#56B4E9", "#E69F00", "#2BB58F", "#F0744A", "#D98CBD", "#F0E442"]
        : ["#0072B2", "#E69F00", "#009E73", "#D55E00", "#CC79A7", "#56B4E9"]

    header: UserAppBar { title: qsTr("Stats"); screen: root.screen }

    component Heading: Label {
        font.pixelSize: 17
        font.weight: Font.Medium
        color: Theme.onSurface
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    BusyIndicator {
        id: statsBusy
        objectName: "statsLoading"
        anchors.centerIn: parent
        // Only before anything is shown: a later load keeps the charts up.
        visible: root.screen.loading && root.screen.history === "missing"
        running: visible
    }

    ScrollView {
        id: scroll
        objectName: "statsScroll"
        anchors.fill: parent
        contentWidth: availableWidth
        visible: !statsBusy.visible

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 20

            Item { implicitHeight: 4 }

            // What did not load, above the charts it affects.
            Rectangle {
                objectName: "historyProblem"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: root.screen.historyProblem !== ""
                implicitHeight: problemRow.implicitHeight + 24
                radius: 12
                color: Theme.surfaceContainerHighest
                RowLayout {
                    id: problemRow
                    anchors.fill: parent
                    anchors.margins: 12
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: Theme.onSurface
                        text: root.screen.historyProblem
                        Accessible.role: Accessible.AlertMessage
                        Accessible.name: text
                    }
                    Button {
                        id: retryButton
                        objectName: "statsRetry"
                        text: qsTr("Try again")
                        Accessible.name: qsTr("Try again to load your practice history")
                        onClicked: root.screen.retry()
                        Accessible.onPressAction: root.screen.retry()
                        FocusRing { shown: retryButton.visualFocus }
                    }
                }
            }

            // The journal's streaks, then the daily goal's beside them.
            Flow {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 24
                visible: root.hasHistory
                Accessible.role: Accessible.Grouping
                Accessible.name: root.screen.streakSummary
                Repeater {
                    model: [{ label: qsTr("Current streak"), value: root.screen.currentStreak },
                            { label: qsTr("Longest streak"), value: root.screen.longestStreak },
                            { label: qsTr("Goal streak (%1)").arg(root.screen.dailyGoal), value: root.screen.goalStreak },
                            { label: qsTr("Longest goal streak"), value: root.screen.longestGoalStreak }]
                    delegate: Column {
                        required property var modelData
                        spacing: 0
                        Label {
                            text: modelData.value
                            font.pixelSize: 34
                            font.weight: Font.Medium
                            color: Theme.primary
                            Accessible.ignored: true
                        }
                        Label {
                            text: modelData.label + (modelData.value === 1 ? qsTr(" · day") : qsTr(" · days"))
                            color: Theme.onSurfaceVariant
                            Accessible.ignored: true
                        }
                    }
                }
            }

            Heading { Layout.leftMargin: 16; text: qsTr("A year of practice"); visible: root.hasHistory }
            YearHeatmap {
                id: heatmap
                objectName: "yearHeatmap"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: root.hasHistory
                screen: root.screen
            }
            Label {
                objectName: "heatmapDay"
                Layout.leftMargin: 16
                Layout.topMargin: -12
                visible: root.hasHistory
                text: heatmap.shown >= 0 ? root.screen.dayLabel(heatmap.shown) : " "
                color: Theme.onSurface
                Accessible.ignored: true
            }

            Heading { Layout.leftMargin: 16; text: qsTr("Last 30 days by mode"); visible: root.hasHistory }
            StackedBars {
                id: monthBars
                objectName: "monthBars"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: root.hasHistory
                bars: root.screen.month.map(day => day.counts)
                barLabels: root.screen.month.map(day => day.axis)
                emptyText: root.screen.monthSummary
                colors: root.modeColors
                maxValue: root.screen.monthMax
                labelOf: i => root.screen.monthLabel(i)
                summary: root.screen.monthSummary
                Accessible.name: qsTr("Practices per day over the last 30 days, by mode")
            }
            Flow {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 14
                visible: root.hasHistory && !monthBars.empty
                Accessible.ignored: true
                Repeater {
                    model: root.screen.modes
                    delegate: Row {
                        required property int index
                        required property var modelData
                        spacing: 4
                        Rectangle { width: 12; height: 12; radius: 2; color: root.modeColors[index]; anchors.verticalCenter: parent.verticalCenter }
                        Icon { name: modelData.icon; size: 16; color: Theme.onSurfaceVariant }
                        Label { text: modelData.label; color: Theme.onSurfaceVariant; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }

            Heading { Layout.leftMargin: 16; text: qsTr("Recall over 30 days"); visible: root.hasHistory }
            StackedBars {
                objectName: "recallBars"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                chartHeight: 90
                visible: root.hasHistory
                bars: root.screen.monthRecall.map(percent => [Math.max(0, percent)])
                barLabels: root.screen.month.map(day => day.axis)
                emptyText: root.screen.recallSummary
                colors: [Theme.primary]
                maxValue: 100
                labelOf: i => root.screen.recallLabel(i)
                summary: root.screen.recallSummary
                Accessible.name: qsTr("Share of words typed or spoken from memory on each of the last 30 days")
            }

            Heading { Layout.leftMargin: 16; text: qsTr("Items by stage") }
            ColumnLayout {
                objectName: "stages"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 6
                Accessible.role: Accessible.Chart
                Accessible.name: qsTr("Items by stage")
                Accessible.description: root.screen.stageSummary
                Repeater {
                    model: root.screen.stages
                    delegate: RowLayout {
                        id: stage
                        required property int index
                        required property var modelData
                        readonly property int total: root.screen.stages.reduce((sum, s) => sum + s.count, 0)
                        spacing: 8
                        Label { text: stage.modelData.label; color: Theme.onSurface; Layout.preferredWidth: 80; Accessible.ignored: true }
                        Rectangle {
                            Layout.preferredHeight: 18
                            // Within the column and its margins, past the label and the count beside it.
                            Layout.preferredWidth: Math.max(2, (scroll.availableWidth - 172) * stage.modelData.count / Math.max(1, stage.total))
                            radius: 4
                            color: root.modeColors[stage.index * 2]
                        }
                        Label { text: stage.modelData.count; color: Theme.onSurfaceVariant; Accessible.ignored: true }
                    }
                }
            }

            Heading { Layout.leftMargin: 16; text: qsTr("Due in the next 14 days") }
            StackedBars {
                objectName: "forecastBars"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                chartHeight: 90
                bars: root.screen.forecast.map(day => [day.count])
                barLabels: root.screen.forecast.map(day => day.label)
                emptyText: root.screen.forecastSummary
                colors: [Theme.primary]
                maxValue: root.screen.forecastMax
                labelOf: i => root.screen.forecastLabel(i)
                summary: root.screen.forecastSummary
                Accessible.name: qsTr("Items due on each of the next 14 days")
            }

            Heading { Layout.leftMargin: 16; text: qsTr("Next 30 days under each schedule") }
            StackedBars {
                objectName: "loadBars"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                chartHeight: 90
                grouped: true
                bars: root.screen.loads
                barLabels: root.screen.loads.map((day, i) => i % 5 === 0 ? (i === 0 ? qsTr("Today") : "+" + i) : "")
                colors: [root.modeColors[0], root.modeColors[4]]
                maxValue: root.screen.loadMax
                labelOf: i => root.screen.loadLabel(i)
                summary: root.screen.loadSummary
                Accessible.name: qsTr("Reviews due on each of the next 30 days under Classic and under Adaptive")
            }
            Flow {
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                spacing: 14
                Accessible.ignored: true
                Repeater {
                    model: [qsTr("Classic (SuperMemo-2)"), qsTr("Adaptive (predicted recall)")]
                    delegate: Row {
                        required property int index
                        required property string modelData
                        spacing: 4
                        Rectangle { width: 12; height: 12; radius: 2; color: [root.modeColors[0], root.modeColors[4]][index]; anchors.verticalCenter: parent.verticalCenter }
                        Label { text: modelData; color: Theme.onSurfaceVariant; font.pixelSize: 12 }
                    }
                }
            }

            Item { implicitHeight: 16 }
        }
    }
}
