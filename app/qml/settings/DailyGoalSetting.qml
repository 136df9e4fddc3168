import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// "Daily goal": the items a day the Practice tab counts toward, one of the
// sizes offered. Kept with the user's settings, so every device shows it.
ColumnLayout {
    id: root

    required property SettingsScreen screen

    visible: screen.scheduleShown
    spacing: 4

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 16

        Label {
            Layout.fillWidth: true
            text: qsTr("Daily goal")
            color: Theme.onSurface
            font: goals.font
        }
        ComboBox {
            id: goals
            objectName: "dailyGoal"
            model: root.screen.dailyGoals
            displayText: qsTr("%1 items").arg(currentValue)
            currentIndex: root.screen.dailyGoals.indexOf(root.screen.dailyGoal)
            delegate: ItemDelegate {
                required property int modelData
                required property int index
                width: goals.width
                text: qsTr("%1 items").arg(modelData)
                highlighted: goals.highlightedIndex === index
                Accessible.name: text
            }
            Accessible.name: qsTr("Daily goal: %1 items").arg(currentValue)
            onActivated: index => root.screen.setDailyGoal(root.screen.dailyGoals[index])
            // Back to the goal in force, whatever the choice did.
            Connections {
                target: root.screen
                function onDailyGoalChanged() { goals.currentIndex = root.screen.dailyGoals.indexOf(root.screen.dailyGoal) }
            }
        }
    }

    Label {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        font.pixelSize: 12
        text: qsTr("Items to practise each day. The Practice tab shows how far you are, and Stats counts the days you reach it.")
    }
}
