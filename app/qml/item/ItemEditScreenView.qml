import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The item editor: tags first; then a title and content, or, with the Bible
// tag, the passage and version pickers with a preview of the passage.
ScreenPage {
    id: root

    required property ItemEditScreen screen

    title: root.screen.appBarTitle

    header: UserAppBar { title: root.title; screen: root.screen }

    BusyIndicator {
        objectName: "editorBusy"
        anchors.centerIn: parent
        visible: root.screen.isSaving || !root.screen.ready
        running: visible
    }

    PlaceholderNote {
        anchors.centerIn: parent
        visible: root.screen.notFound
        icon: "edit_off"
        text: "This item is not on your practice list, so it cannot be edited here."
    }

    ScrollView {
        id: scroller
        anchors.fill: parent
        visible: root.screen.ready && !root.screen.isSaving && !root.screen.notFound
        contentWidth: availableWidth

        ColumnLayout {
            width: scroller.availableWidth
            spacing: 16

            Item { implicitHeight: 4 }

            Label {
                objectName: "sharedNote"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: root.screen.isShared
                text: root.screen.sharedNote
                wrapMode: Text.Wrap
                color: Theme.onSurfaceVariant
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            TagSelectorField {
                id: tagSelector
                objectName: "tagSelector"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                label: "Add tag"
                allowCreate: true
                selectedTags: root.screen.selectedTags
                onChanged: (tags) => root.screen._onTagsChanged(tags)
                Component.onCompleted: if (root.screen.isCreating) input.field.forceActiveFocus()
            }
            Label {
                objectName: "tagsHint"
                Layout.leftMargin: 16
                visible: text.length > 0
                text: root.screen.tagsHint
                color: Theme.onSurfaceVariant
                font.pixelSize: 12
            }

            Loader {
                objectName: "scriptureSection"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                active: root.screen.isBibleTagSelected
                visible: active
                sourceComponent: ColumnLayout {
                    spacing: 12

                    Label { text: "Scripture Reference"; font.bold: true; color: Theme.onSurface }
                    ScriptureReferencePicker {
                        objectName: "referencePicker"
                        Layout.fillWidth: true
                        initialReference: root.screen.initialReference
                        onChanged: (reference) => root.screen._onReferenceChanged(reference)
                        versionNamed: (code) => root.screen._onVersionNamed(code)
                        onAccepted: if (root.screen.canSave) root.screen.save()
                    }
                    Label { text: "Translation"; font.bold: true; color: Theme.onSurface }
                    BibleTranslationPicker {
                        objectName: "translationPicker"
                        Layout.fillWidth: true
                        languageCode: root.screen.selectedLanguageCode
                        versionCode: root.screen.selectedVersionCode
                        servedVersions: root.screen.servedVersions
                        onChanged: (languageCode, versionCode) =>
                                   root.screen._onTranslationChanged(languageCode, versionCode)
                    }

                    // What the passage will read, as the server gives it.
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        implicitHeight: Math.min(previewColumn.implicitHeight + 24, 240)
                        radius: 12
                        color: Theme.surfaceContainer
                        clip: true

                        ColumnLayout {
                            id: previewColumn
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 6

                            Label {
                                text: root.screen.title
                                font.bold: true
                                color: Theme.onSurface
                            }
                            BusyIndicator {
                                visible: root.screen.previewState === "loading"
                                running: visible
                                implicitWidth: 32
                                implicitHeight: 32
                            }
                            Label {
                                objectName: "passagePreview"
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                visible: root.screen.previewState === "available"
                                         || root.screen.previewState === "unavailable"
                                         || root.screen.previewState === "offline"
                                text: root.screen.previewText
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                color: root.screen.previewState === "unavailable" ? Theme.error
                                       : root.screen.previewState === "offline" ? Theme.onSurfaceVariant
                                       : Theme.onSurface
                            }
                        }
                    }
                }
            }

            InputTextField {
                objectName: "titleField"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: !root.screen.isBibleTagSelected
                label: "Title"
                text: root.screen.title
                errorText: root.screen.titleError
                interacted: root.screen.validationShown || root.screen.title.length > 100
                field.onTextEdited: root.screen.title = field.text
            }

            ColumnLayout {
                id: contentInput
                objectName: "contentField"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                visible: !root.screen.isBibleTagSelected
                spacing: 4

                property bool edited: false
                readonly property bool showsError: (edited || root.screen.validationShown)
                                                   && root.screen.contentError.length > 0
                readonly property real lineHeight: contentArea.font.pixelSize * 1.5

                Label {
                    text: "Content"
                    color: contentInput.showsError ? Theme.error
                                                   : (contentArea.activeFocus ? Theme.primary : Theme.onSurfaceVariant)
                    font.pixelSize: 13
                    Accessible.ignored: true
                }
                ScrollView {
                    Layout.fillWidth: true
                    // Two to eight lines, growing with the text.
                    Layout.preferredHeight: Math.max(2 * contentInput.lineHeight + 24,
                                                     Math.min(contentArea.implicitHeight, 8 * contentInput.lineHeight + 24))
                    TextArea {
                        id: contentArea
                        objectName: "contentArea"
                        text: root.screen.content
                        wrapMode: TextEdit.Wrap
                        Accessible.name: "Content"
                        onTextChanged: if (text !== root.screen.content) {
                            contentInput.edited = true
                            root.screen.content = text
                        }
                    }
                }
                Label {
                    visible: contentInput.showsError
                    text: root.screen.contentError
                    color: Theme.error
                    font.pixelSize: 12
                }
            }

            CustomButton {
                objectName: "saveButton"
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                label: root.screen.saveLabel
                type: "primary"
                pressAction: root.screen.canSave ? () => root.screen.save() : null
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }

            Item { implicitHeight: 16 }
        }
    }
}
