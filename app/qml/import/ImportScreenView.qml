import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs
import QtQuick.Layouts
import Kardia

// Bringing a list in: a file or pasted text, the preview of every line, the
// version for passages that name none, and "Add N items" with its progress.
// An export file shows its summary and "Restore" instead.
ScreenPage {
    id: root

    required property ImportScreen screen
    readonly property bool busy: screen.reading || screen.adding || screen.restoring

    title: qsTr("Import")

    header: UserAppBar { title: root.title; screen: root.screen }

    FileDialog {
        id: fileDialog
        title: qsTr("Open a list to import")
        nameFilters: [qsTr("Lists and exports (*.txt *.csv *.tsv *.json)"), qsTr("All files (*)")]
        onAccepted: root.screen.openFile(selectedFile)
    }

    component Note: Label {
        Layout.fillWidth: true
        visible: text.length > 0
        wrapMode: Text.Wrap
        color: Theme.onSurfaceVariant
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 10

        Note {
            text: qsTr("One passage per line (John 3:16, Ps 23 WEB), or a title, a text and tags (separated by ;) "
                       + "in the columns of a CSV or TSV file. An export file (.json) restores a whole account.")
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            CustomButton {
                objectName: "openFileButton"
                label: qsTr("Open a file…")
                type: "primary"
                pressAction: root.busy ? null : () => fileDialog.open()
            }
            Label {
                objectName: "sourceName"
                Layout.fillWidth: true
                text: root.screen.source
                elide: Text.ElideMiddle
                color: Theme.onSurface
                Accessible.role: Accessible.StaticText
                Accessible.name: qsTr("Reading from %1").arg(text)
            }
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 84
            TextArea {
                id: pasteArea
                objectName: "pasteArea"
                placeholderText: qsTr("Or paste a list here")
                wrapMode: TextEdit.NoWrap
                Accessible.name: qsTr("List to paste")
            }
        }

        CustomButton {
            objectName: "readPastedButton"
            label: qsTr("Read the pasted list")
            type: "secondary"
            pressAction: !root.busy && pasteArea.text.trim().length > 0 ? () => root.screen.readText(pasteArea.text) : null
        }

        BusyIndicator {
            objectName: "importReading"
            Layout.alignment: Qt.AlignHCenter
            visible: root.screen.reading || root.screen.restoring
            running: visible
            Accessible.name: root.screen.restoring ? qsTr("Restoring") : qsTr("Reading")
        }

        Note {
            objectName: "importRefusal"
            text: root.screen.refusal
            color: Theme.error
        }

        Note {
            objectName: "exportSummary"
            visible: root.screen.isExport
            text: root.screen.exportSummary
            color: Theme.onSurface
        }

        CustomButton {
            objectName: "restoreButton"
            visible: root.screen.isExport
            label: qsTr("Restore")
            type: "primary"
            pressAction: root.screen.canRestore ? () => root.screen.restore() : null
        }

        Note {
            objectName: "importSummary"
            text: root.screen.summary
            color: Theme.onSurface
        }

        ColumnLayout {
            visible: root.screen.needsVersion
            Layout.fillWidth: true
            spacing: 4

            Note { text: qsTr("Version for passages that name none") }
            BibleTranslationPicker {
                objectName: "importVersionPicker"
                Layout.fillWidth: true
                languageCode: root.screen.languageCode
                versionCode: root.screen.versionCode
                servedVersions: root.screen.servedVersions
                enabled: !root.busy
                onChanged: (languageCode, versionCode) => root.screen._onTranslationChanged(languageCode, versionCode)
            }
        }

        ListView {
            id: previewList
            objectName: "importPreview"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 120
            visible: count > 0
            clip: true
            model: root.screen.preview
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Lines of the list")
            ScrollBar.vertical: ScrollBar {}

            delegate: ItemDelegate {
                id: row
                required property int index
                required property int line
                required property string outcome
                required property string note
                required property string status
                required property string description

                objectName: "previewRow" + index
                width: ListView.view.width
                highlighted: ListView.isCurrentItem && previewList.activeFocus
                Accessible.role: Accessible.ListItem
                Accessible.name: description

                contentItem: RowLayout {
                    spacing: 12
                    Label {
                        Layout.preferredWidth: 48
                        text: row.line
                        horizontalAlignment: Text.AlignRight
                        color: Theme.onSurfaceVariant
                        font.pixelSize: 13
                    }
                    Label {
                        Layout.fillWidth: true
                        text: row.outcome
                        elide: Text.ElideRight
                        color: row.status === "problem" ? Theme.error
                               : row.status === "onList" || row.status === "repeated" ? Theme.onSurfaceVariant
                               : Theme.onSurface
                    }
                    Label {
                        visible: text.length > 0
                        text: row.note
                        color: row.status === "failed" ? Theme.error
                               : row.status === "added" ? Theme.primary : Theme.onSurfaceVariant
                        font.pixelSize: 13
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
            visible: !previewList.visible
        }

        ColumnLayout {
            visible: root.screen.adding
            Layout.fillWidth: true
            spacing: 6

            ProgressBar {
                objectName: "importProgress"
                Layout.fillWidth: true
                from: 0
                to: Math.max(1, root.screen.progressTotal)
                value: root.screen.progressDone
                Accessible.name: root.screen.progressText
            }
            RowLayout {
                Layout.fillWidth: true
                Note {
                    objectName: "importProgressText"
                    text: root.screen.progressText
                    color: Theme.onSurface
                }
                CustomButton {
                    objectName: "cancelImportButton"
                    label: qsTr("Cancel")
                    type: "secondary"
                    pressAction: root.screen.cancelling ? null : () => root.screen.cancel()
                }
            }
        }

        Note {
            objectName: "importResult"
            text: root.screen.result
            color: root.screen.resultIsError ? Theme.error : Theme.onSurface
        }

        CustomButton {
            objectName: "addItemsButton"
            Layout.fillWidth: true
            visible: !root.screen.isExport && previewList.count > 0
            label: root.screen.addLabel
            type: "primary"
            pressAction: root.screen.canAdd ? () => root.screen.add() : null
        }
    }
}
