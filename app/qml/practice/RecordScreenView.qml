import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Record: read the text aloud into the microphone.
ScreenPage {
    id: root

    required property RecordScreen screen

    title: root.screen.title

    header: PracticeModeAppBar {
        title: root.title
        icon: root.screen.modeIcon
        modeLabel: root.screen.modeLabel
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            spacing: 12
            RoundButton {
                objectName: "micButton"
                implicitWidth: 56
                implicitHeight: 56
                Accessible.name: root.screen.recording ? qsTr("Stop recording") : qsTr("Record")
                onClicked: root.screen.toggleRecording()
                Accessible.onPressAction: root.screen.toggleRecording()
                FocusRing { shown: parent.visualFocus; gap: 0; radius: width / 2 }
                contentItem: Icon {
                    name: root.screen.recording ? "stop" : "mic"
                    size: 28
                    color: root.screen.recording ? "#D32F2F" : Theme.onSurface
                }
            }
            Label {
                objectName: "recordStatus"
                text: root.screen.recording ? "Recording..." : "Tap mic to record"
                color: Theme.onSurface
                font.pixelSize: 16
            }
        }
        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            Label {
                width: parent.width
                text: root.screen.content
                font.pixelSize: 18
                wrapMode: Text.Wrap
                color: Theme.onSurface
            }
        }
        LaterCompletedButtons {
            Layout.fillWidth: true
            screen: root.screen
            laterLabel: "Read Later"
        }
        CopyrightNotice {
            Layout.fillWidth: true
            notice: root.screen.copyright
        }
    }
}
