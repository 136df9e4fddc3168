import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

ScreenPage {
    id: root

    required property LoginScreen screen

    title: qsTr("Login")

    header: ToolBar {
        implicitHeight: 56
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            Icon { Layout.leftMargin: 16; name: "person"; color: Theme.onSurface }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: root.title
                color: Theme.onSurface
                font.pixelSize: 22
                Accessible.role: Accessible.Heading
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 24

        Item { Layout.fillHeight: true }

        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            size: 112
        }

        InputTextField {
            id: email
            objectName: "emailField"
            Layout.fillWidth: true
            Layout.maximumWidth: 400
            Layout.alignment: Qt.AlignHCenter
            label: qsTr("Email")
            hint: qsTr("Your Email")
            text: root.screen.email
            errorText: root.screen.emailError
            field.inputMethodHints: Qt.ImhEmailCharactersOnly
            field.focus: true
            field.onTextEdited: root.screen.email = field.text
            onAccepted: root.screen.submit()
            Component.onCompleted: field.forceActiveFocus()
        }

        Item { Layout.fillHeight: true }

        SubmitButton {
            objectName: "continueButton"
            Layout.alignment: Qt.AlignHCenter
            submitEnabled: root.screen.valid
            onSubmit: root.screen.submit()
        }
    }
}
