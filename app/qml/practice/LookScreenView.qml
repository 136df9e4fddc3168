import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Look over: the text lights up word by word at a reading pace.
ScreenPage {
    id: root

    required property LookScreen screen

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
                speed: 1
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
