import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Speak: recite the text; the words heard so far appear above the hint.
ScreenPage {
    id: root

    required property SpeakScreen screen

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

        Rectangle {
            Layout.fillWidth: true
            Layout.maximumHeight: 120
            implicitHeight: matched.implicitHeight + 24
            visible: root.screen.matchedWordCount > 0
            radius: 8
            color: "transparent"
            border.color: Theme.outline
            ScrollableTwoLineText {
                id: matched
                objectName: "matchedWords"
                anchors.fill: parent
                anchors.margins: 12
                text: root.screen.matchedText
                fontSize: 18
                lineHeight: 1.3
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "hintButton"
                label: root.screen.showHint ? "Hide Hint" : "Show Hint"
                iconName: root.screen.showHint ? "visibility" : "visibility_off"
                onClicked: root.screen.toggleHint()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.maximumHeight: 60
            implicitHeight: hint.implicitHeight + 24
            visible: root.screen.showHint && root.screen.remainingText.length > 0
            radius: 8
            color: "transparent"
            border.color: Theme.outline
            Flickable {
                anchors.fill: parent
                anchors.margins: 12
                contentWidth: hint.implicitWidth
                contentHeight: height
                flickableDirection: Flickable.HorizontalFlick
                clip: true
                Label {
                    id: hint
                    objectName: "remainingWords"
                    text: root.screen.remainingText
                    color: Theme.primary
                    font.pixelSize: 18
                    font.weight: Font.Normal
                }
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            Rectangle {
                width: parent.width
                implicitHeight: recognized.implicitHeight + 24
                visible: root.screen.showHint
                radius: 8
                color: "transparent"
                border.color: Theme.outline
                Label {
                    id: recognized
                    objectName: "recognizedLine"
                    anchors.fill: parent
                    anchors.margins: 12
                    text: "Recognized: \"" + root.screen.recognizedText + "\""
                          + (root.screen.isInterim ? " (interim)" : " (final)")
                    font.family: "monospace"
                    font.pixelSize: 14
                    color: Theme.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }
        }

        CustomButton {
            objectName: "speakButton"
            Layout.alignment: Qt.AlignHCenter
            visible: !root.screen.completed
            label: root.screen.isListening ? "Stop Speaking" : "Start Speaking"
            type: "primary"
            pressAction: root.screen.isListening ? () => root.screen._stopListening()
                                                 : () => root.screen.startSpeaking()
        }

        LaterCompletedButtons {
            Layout.fillWidth: true
            screen: root.screen
            laterLabel: "Speak Later"
        }
        CopyrightNotice {
            Layout.fillWidth: true
            notice: root.screen.copyright
        }
    }
}
