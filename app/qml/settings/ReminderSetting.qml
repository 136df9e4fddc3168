import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// "Remind me": off, or a daily time; a time that does not read is refused
// under the field with the reason.
ColumnLayout {
    id: root

    required property DailyReminder setting

    spacing: 0

    LabelledSwitch {
        objectName: "remindSwitch"
        Layout.fillWidth: true
        text: qsTr("Remind me")
        checked: root.setting.on
        onToggled: {
            root.setting.setOn(checked)
            checked = Qt.binding(() => root.setting.on) // the setting in force decides
        }
    }

    InputTextField {
        id: time
        objectName: "remindTime"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        label: qsTr("Daily at (24-hour time)")
        hint: "08:00"
        errorText: root.setting.problem
        interacted: true
        field.inputMethodHints: Qt.ImhPreferNumbers
        // Enter and leaving the field both finish an edit.
        field.onEditingFinished: root.setting.setTime(text)
        Component.onCompleted: text = root.setting.fieldText
    }

    // Typing is not undone as it goes; a change taken or refused shows.
    Connections {
        target: root.setting
        function onChanged() { time.text = root.setting.fieldText }
    }

    Label {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 4
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        font.pixelSize: 12
        text: root.setting.on
              ? qsTr("A notification each day at %1 when passages are due, also when Kardia is closed.").arg(root.setting.time)
              : qsTr("Off: no daily notification.")
    }
}
