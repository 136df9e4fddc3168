import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

ScreenPage {
    id: root

    required property AccountScreen screen

    title: qsTr("Account")

    header: UserAppBar { title: root.title; screen: root.screen }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        InputTextField {
            objectName: "nameField"
            Layout.fillWidth: true
            label: qsTr("Name")
            text: root.screen.name
            errorText: root.screen.nameError
            interacted: true
            field.onTextEdited: root.screen.name = field.text
        }

        InputTextField {
            objectName: "emailField"
            Layout.fillWidth: true
            label: qsTr("Email")
            text: root.screen.email
            errorText: root.screen.emailError
            interacted: true
            field.inputMethodHints: Qt.ImhEmailCharactersOnly
            field.onTextEdited: root.screen.email = field.text
            onAccepted: root.screen.save()
        }

        Label {
            objectName: "accountError"
            Layout.fillWidth: true
            visible: root.screen.error.length > 0
            text: root.screen.error
            color: Theme.error
            wrapMode: Text.Wrap
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        CustomButton {
            objectName: "saveButton"
            Layout.fillWidth: true
            label: root.screen.saving ? qsTr("Saving...") : qsTr("Save")
            type: "primary"
            pressAction: root.screen.saving ? null : () => root.screen.save()
        }

        Item { Layout.fillHeight: true }

        CustomButton {
            objectName: "deleteAccountButton"
            Layout.alignment: Qt.AlignLeft
            label: root.screen.deleting ? qsTr("Deleting your account…") : qsTr("Delete my account…")
            type: "secondary"
            pressAction: root.screen.deleting ? null : () => root.screen.deleteAccount()
        }
    }
}
