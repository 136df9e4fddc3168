import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

ScreenPage {
    id: root

    required property LoginCodeScreen screen

    title: qsTr("Enter Code")

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            IconButton {
                objectName: "backButton"
                label: qsTr("Back")
                iconName: "arrow_back"
                enabled: !root.screen.busy
                onClicked: root.screen.back()
            }
            Label {
                Layout.fillWidth: true
                text: root.title
                color: Theme.onSurface
                font.pixelSize: 22
                Accessible.role: Accessible.Heading
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        enabled: root.visible
        onActivated: root.screen.back()
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: Math.min(parent.width - 48, 400)
            x: (parent.width - width) / 2
            spacing: 16

            Item { Layout.preferredHeight: 32 }

            Label {
                text: qsTr("A code is being sent to:")
                color: Theme.onSurfaceVariant
            }

            Label {
                objectName: "emailLabel"
                Layout.fillWidth: true
                text: root.screen.email
                font.pixelSize: 22
                color: Theme.onSurface
                elide: Text.ElideMiddle
            }

            InputTextField {
                id: code
                objectName: "codeField"
                Layout.fillWidth: true
                label: qsTr("Code")
                text: root.screen.code
                errorText: root.screen.submitted ? root.screen.codeError : ""
                interacted: root.screen.submitted
                field.maximumLength: 4
                field.inputMethodHints: Qt.ImhDigitsOnly
                field.onTextEdited: root.screen._onCodeChanged(field.text)
                onAccepted: if (root.screen.valid && !root.screen.busy) root.screen.submit()
            }

            Button {
                id: verify
                objectName: "verifyButton"
                Layout.fillWidth: true
                enabled: root.screen.valid && !root.screen.busy
                Accessible.name: qsTr("Verify")
                Accessible.onPressAction: if (enabled) root.screen.submit()
                onClicked: root.screen.submit()
                contentItem: RowLayout {
                    spacing: 8
                    Item { Layout.fillWidth: true }
                    BusyIndicator {
                        visible: root.screen.busy
                        running: visible
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        padding: 0
                    }
                    Icon { visible: !root.screen.busy; name: "check"; size: 18; color: Theme.primary }
                    Label { text: qsTr("Verify"); color: Theme.primary; font.bold: true }
                    Item { Layout.fillWidth: true }
                }
                FocusRing { parent: verify.background; shown: verify.visualFocus; radius: 4 }
            }

            CustomButton {
                objectName: "backToEmailButton"
                Layout.alignment: Qt.AlignHCenter
                label: qsTr("Back to Email Login")
                type: "secondary"
                pressAction: root.screen.busy ? null : () => root.screen.back()
            }
        }
    }

    // The field takes the focus once the first frame is up.
    Timer {
        interval: 0
        running: true
        onTriggered: code.field.forceActiveFocus()
    }
}
