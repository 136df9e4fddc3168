import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Listen: the recording or the spoken text, the words lighting up as it goes.
ScreenPage {
    id: root

    required property ListenScreen screen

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

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            KaraokeLabel {
                objectName: "karaoke"
                width: parent.width
                source: root.screen.content
                progress: root.screen.progress
                speed: 2
            }
        }
        CustomButton {
            objectName: "playButton"
            Layout.alignment: Qt.AlignHCenter
            label: root.screen.playing ? "Stop Audio" : "Play Audio"
            type: "primary"
            pressAction: () => root.screen.playOrStop()
        }
        LaterCompletedButtons {
            Layout.fillWidth: true
            screen: root.screen
            laterLabel: "Listen Later"
        }
        CopyrightNotice {
            Layout.fillWidth: true
            notice: root.screen.copyright
        }
    }
}
