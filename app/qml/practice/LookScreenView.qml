import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Look over: the text lights up word by word at a reading pace; "Hide
// words" fades it in steps, also with + (or =) and − on the keyboard.
ScreenPage {
    id: root

    required property LookScreen screen

    title: root.screen.title

    Keys.onPressed: (event) => {
        if (event.text === "+" || event.text === "=")
            root.screen.hideMore()
        else if (event.text === "-" || event.text === "\u2212")
            root.screen.hideFewer()
        else
            return
        event.accepted = true
    }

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
            Layout.fillWidth: true
            spacing: 4

            Label {
                text: "Hide words"
                color: Theme.onSurfaceVariant
                font.pixelSize: 16
                Layout.fillWidth: true
            }
            IconButton {
                objectName: "hideFewerButton"
                label: "Hide fewer words"
                iconName: "remove"
                enabled: root.screen.canHideFewer
                iconColor: enabled ? Theme.onSurface : Theme.outline
                focusPolicy: Qt.TabFocus
                onClicked: root.screen.hideFewer()
            }
            Label {
                objectName: "hideStepLabel"
                text: root.screen.hideStepLabel
                Accessible.name: "Hide words: " + text
                color: Theme.onSurface
                font.pixelSize: 16
                horizontalAlignment: Text.AlignHCenter
                Layout.minimumWidth: 48
            }
            IconButton {
                objectName: "hideMoreButton"
                label: "Hide more words"
                iconName: "add"
                enabled: root.screen.canHideMore
                iconColor: enabled ? Theme.onSurface : Theme.outline
                focusPolicy: Qt.TabFocus
                onClicked: root.screen.hideMore()
            }
        }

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
                hiddenWords: root.screen.hiddenWords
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
