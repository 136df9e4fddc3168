import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Type: the text word by word from memory, or by each word's first letter;
// the words taken so far above.
ScreenPage {
    id: root

    required property TypeScreen screen

    title: root.screen.title

    header: PracticeModeAppBar {
        title: root.title
        icon: root.screen.modeIcon
        modeLabel: root.screen.modeLabel
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        LabelledSwitch {
            objectName: "firstLettersSwitch"
            Layout.fillWidth: true
            text: "First letters only"
            checked: root.screen.firstLetters
            focusPolicy: Qt.TabFocus
            onToggled: {
                root.screen.firstLetters = checked
                field.forceActiveFocus()
            }
        }

        // The words taken so far; supplied ones in the primary colour.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(120, progress.implicitHeight + 24)
            radius: 8
            color: "transparent"
            border.width: 1
            border.color: Theme.outline

            ScrollableTwoLineText {
                id: progress
                objectName: "progressText"
                anchors.fill: parent
                anchors.margins: 12
                textFormat: Text.RichText
                fontSize: 18
                lineHeight: 1.3
                text: {
                    root.screen.typedText // rebuilt whenever a word is taken
                    return root.screen._buildProgressText(Theme.primary)
                }
            }
        }

        Card {
            Layout.fillWidth: true
            implicitHeight: field.implicitHeight + 24
            visible: !root.screen.completed
            elevation: 1

            TextField {
                id: field

                // The field mirrors the screen's input: the user's changes go
                // to it, and its own changes come back without being
                // reported again.
                property bool applying: false
                function report() {
                    if (!applying)
                        root.screen.input.setValue(text, cursorPosition)
                }
                function apply() {
                    const input = root.screen.input
                    if (text === input.text && cursorPosition === input.cursorPosition)
                        return
                    applying = true
                    text = input.text
                    cursorPosition = input.cursorPosition
                    applying = false
                }

                objectName: "typeField"
                anchors.fill: parent
                anchors.margins: 12
                focus: true
                placeholderText: root.screen.hasTyped ? "" : "Type here..."
                Accessible.name: root.screen.modeLabel
                font.pixelSize: 18
                topPadding: 8
                bottomPadding: 8
                leftPadding: 12
                rightPadding: 12
                color: Theme.onSurface
                placeholderTextColor: Theme.onSurfaceVariant
                selectByMouse: true
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                onTextChanged: report()
                onCursorPositionChanged: report()
                background: Rectangle {
                    radius: 4
                    color: Theme.surface
                    border.width: field.activeFocus ? 2 : 1
                    border.color: field.activeFocus ? Theme.primary : Theme.outline
                }

                // Typing starts at once, whatever held the focus before.
                Component.onCompleted: forceActiveFocus()

                Connections {
                    target: root.screen.input
                    function onValueChanged() { field.apply() }
                }
            }
        }

        Item { Layout.fillHeight: true }

        LaterCompletedButtons {
            Layout.fillWidth: true
            screen: root.screen
            laterLabel: "Type Later"
        }
    }
}
