import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Kardia

// "Export…": a format, then a file chosen in a save dialog.
ScreenPage {
    id: root

    required property ExportScreen screen

    title: qsTr("Export")

    header: UserAppBar { title: root.title; screen: root.screen }

    component FormatChoice: RadioDelegate {
        id: choice
        property string detail
        Layout.fillWidth: true
        Accessible.name: text
        Accessible.description: detail
        contentItem: ColumnLayout {
            spacing: 2
            Label {
                Layout.fillWidth: true
                Layout.rightMargin: choice.indicator.width + choice.spacing
                text: choice.text
                color: Theme.onSurface
                font.pixelSize: 16
            }
            Label {
                Layout.fillWidth: true
                Layout.rightMargin: choice.indicator.width + choice.spacing
                text: choice.detail
                color: Theme.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
        FocusRing { shown: choice.visualFocus; gap: 0 }
    }

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: parent.width
            spacing: 8

            Label {
                Layout.fillWidth: true
                Layout.margins: 16
                Layout.bottomMargin: 0
                text: qsTr("Save a copy of your practice to a file of your choice.")
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }

            ButtonGroup { id: formats }

            FormatChoice {
                objectName: "formatCsv"
                text: qsTr("CSV table")
                detail: qsTr("Your list with texts, tags and schedules, one row per item, for spreadsheets and other study tools.")
                ButtonGroup.group: formats
                checked: root.screen.format === "csv"
                onClicked: root.screen.format = "csv"
            }

            FormatChoice {
                objectName: "formatJson"
                text: qsTr("JSON, everything")
                detail: qsTr("Your list, every practice, your settings and the index of your recordings: what Import brings back, on this account or another.")
                ButtonGroup.group: formats
                checked: root.screen.format === "json"
                onClicked: root.screen.format = "json"
            }

            RowLayout {
                Layout.margins: 16
                spacing: 12

                CustomButton {
                    objectName: "exportButton"
                    label: root.screen.busy ? qsTr("Exporting…") : qsTr("Choose a file and export…")
                    pressAction: root.screen.busy ? null : () => {
                        saveDialog.selectedFile = root.screen.suggestedFile
                        saveDialog.open()
                    }
                }
                BusyIndicator {
                    objectName: "exportBusy"
                    visible: root.screen.busy
                    running: visible
                    implicitWidth: 32
                    implicitHeight: 32
                    Accessible.name: qsTr("Exporting")
                }
            }

            Label {
                objectName: "exportResult"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: text !== ""
                text: root.screen.result
                color: Theme.onSurface
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Label {
                objectName: "exportError"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: text !== ""
                text: root.screen.error
                color: Theme.error
                wrapMode: Text.Wrap
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
        }
    }

    FileDialog {
        id: saveDialog
        title: qsTr("Export to")
        acceptLabel: qsTr("Export")
        fileMode: FileDialog.SaveFile
        currentFolder: root.screen.folder
        nameFilters: root.screen.nameFilters
        defaultSuffix: root.screen.format
        onAccepted: root.screen.exportTo(selectedFile)
    }
}
