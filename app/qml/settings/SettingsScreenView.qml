import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

ScreenPage {
    id: root

    required property SettingsScreen screen

    title: qsTr("Settings")

    header: UserAppBar { title: root.title; screen: root.screen }

    component SectionLabel: Label {
        Layout.fillWidth: true
        Layout.topMargin: 16
        leftPadding: 16
        color: Theme.primary
        font.pixelSize: 14
        font.weight: Font.Medium
    }

    component ScheduleChoice: RadioDelegate {
        id: choice
        Layout.fillWidth: true
        Accessible.name: text
        FocusRing { shown: choice.visualFocus; gap: 0 }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 0

            LabelledSwitch {
                objectName: "darkModeSwitch"
                Layout.fillWidth: true
                text: qsTr("Dark Mode")
                enabled: !(root.screen.followsSystem && root.screen.systemPreferenceKnown)
                checked: root.screen.isDarkMode
                onToggled: root.screen.setDarkMode(checked)
            }

            LabelledSwitch {
                objectName: "followSystemSwitch"
                Layout.fillWidth: true
                text: qsTr("Follow the system")
                checked: root.screen.followsSystem
                onToggled: root.screen.setFollowsSystem(checked)
            }

            Label {
                visible: root.screen.followsSystem
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
                font.pixelSize: 12
                text: root.screen.systemPreferenceKnown
                      ? (root.screen.isDarkMode ? qsTr("Your desktop prefers dark.") : qsTr("Your desktop prefers light."))
                      : qsTr("Your desktop states no preference, so the switch above decides.")
            }

            ReminderSetting { setting: root.screen.reminder; Layout.fillWidth: true }

            SectionLabel {
                visible: root.screen.scheduleShown
                text: qsTr("Schedule")
            }

            ButtonGroup { id: scheduleGroup }

            ScheduleChoice {
                objectName: "classicSchedule"
                visible: root.screen.scheduleShown
                text: qsTr("Classic (SuperMemo-2)")
                ButtonGroup.group: scheduleGroup
                checked: !root.screen.adaptive
                onClicked: if (root.screen.adaptive) root.screen.setSchedule(false, targetRecall.value)
            }

            ScheduleChoice {
                objectName: "adaptiveSchedule"
                visible: root.screen.scheduleShown
                text: qsTr("Adaptive (predicted recall)")
                ButtonGroup.group: scheduleGroup
                checked: root.screen.adaptive
                onClicked: if (!root.screen.adaptive) root.screen.setSchedule(true, targetRecall.value)
            }

            RowLayout {
                visible: root.screen.scheduleShown && root.screen.adaptive
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8

                Label {
                    Layout.fillWidth: true
                    text: qsTr("Target recall")
                    color: Theme.onSurface
                }
                SpinBox {
                    id: targetRecall
                    objectName: "targetRecall"
                    from: root.screen.minTargetRecallPercent
                    to: root.screen.maxTargetRecallPercent
                    value: root.screen.targetRecallPercent
                    editable: true
                    textFromValue: (value) => value + " %"
                    valueFromText: (text) => parseInt(text)
                    Accessible.name: qsTr("Target recall")
                    onValueModified: root.screen.setSchedule(true, value)
                }
            }

            Label {
                visible: root.screen.scheduleShown
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 8
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
                font.pixelSize: 12
                text: root.screen.adaptive
                      ? qsTr("Reviews fall due when your predicted recall of a passage drops to the target. Typing, speaking and rearranging measure how much you recalled.")
                      : qsTr("Each practice mode gives a fixed grade, and the interval grows with every passing grade.")
            }

            DailyGoalSetting { Layout.fillWidth: true; screen: root.screen }
        }
    }
}
