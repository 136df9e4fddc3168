import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The tag selector: the chosen tags as chips, and a field that suggests tags
// as the user types. Up and Down move through the suggestions, Enter takes the
// highlighted one or, with none highlighted, every tag named in the text.
ColumnLayout {
    id: root

    property alias selectedTags: selector.selectedTags
    property alias allowCreate: selector.allowCreate
    // An action offered above the tags; choosing it emits leadingChosen.
    property alias leadingSuggestion: selector.leadingSuggestion
    readonly property alias query: selector.query
    property string label
    readonly property alias input: inputField
    // Every new selection; the owner decides what to keep.
    signal changed(var tags)
    signal leadingChosen()

    // Empties the field, keeping the keyboard in it.
    function clear() {
        selector.query = ""
        inputField.field.forceActiveFocus()
    }

    spacing: 8

    TagSelector {
        id: selector
        onChanged: (tags) => root.changed(tags)
        onFocusRequested: inputField.field.forceActiveFocus()
        onLeadingChosen: root.leadingChosen()
    }

    BusyIndicator {
        objectName: "tagSelectorLoading"
        Layout.alignment: Qt.AlignHCenter
        visible: selector.loading
        running: visible
    }

    Label {
        visible: !selector.loading && selector.chips.length > 0
        text: "Selected tags:"
        font.bold: true
        color: Theme.onSurface
    }

    Flow {
        Layout.fillWidth: true
        visible: !selector.loading && selector.chips.length > 0
        spacing: 8

        Repeater {
            model: selector.chips
            delegate: Rectangle {
                id: chip
                required property int index
                required property var modelData

                objectName: modelData.key
                implicitWidth: chipRow.implicitWidth + 20
                implicitHeight: 34
                radius: 8
                color: Theme.secondaryContainer
                border.width: 1
                border.color: Theme.outline

                RowLayout {
                    id: chipRow
                    anchors.verticalCenter: parent.verticalCenter
                    x: 12
                    spacing: 4
                    Label { text: chip.modelData.title; color: Theme.onSurface; font.pixelSize: 13 }
                    IconButton {
                        objectName: "remove_" + chip.modelData.key
                        implicitWidth: 26
                        implicitHeight: 26
                        padding: 0
                        label: "Remove " + chip.modelData.title
                        iconName: "close"
                        iconSize: 16
                        iconColor: Theme.onSurfaceVariant
                        onClicked: selector.remove(chip.index)
                        Keys.onReturnPressed: selector.remove(chip.index)
                        Keys.onEnterPressed: selector.remove(chip.index)
                    }
                }
            }
        }
    }

    InputTextField {
        id: inputField
        objectName: "tagInput"
        Layout.fillWidth: true
        Layout.topMargin: 4
        visible: !selector.loading
        label: root.label
        hint: selector.allowCreate ? "Type a tag, Enter to add" : "Type a tag name"
        text: selector.query
        field.onTextEdited: selector.query = field.text
        // The field leaves Up and Down to its parent.
        Keys.onDownPressed: selector.moveHighlight(1)
        Keys.onUpPressed: selector.moveHighlight(-1)
        onAccepted: selector.submit()
    }

    // Shown under the field, in the page's flow, so nothing covers the form.
    Rectangle {
        Layout.fillWidth: true
        visible: !selector.loading && selector.suggestions.length > 0
        implicitHeight: suggestionList.implicitHeight + 8
        radius: 8
        color: Theme.surfaceContainer
        border.width: 1
        border.color: Theme.outline

        Column {
            id: suggestionList
            objectName: "tagSuggestions"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 4

            Repeater {
                model: selector.suggestions
                delegate: ItemDelegate {
                    id: suggestion
                    required property int index
                    required property var modelData

                    objectName: "tagSuggestion" + index
                    width: suggestionList.width
                    focusPolicy: Qt.NoFocus // the field keeps the keyboard
                    highlighted: index === selector.highlighted
                    text: modelData.text
                    Accessible.name: text
                    onClicked: selector.choose(index)

                    contentItem: RowLayout {
                        spacing: 8
                        Icon {
                            name: suggestion.modelData.isLeading ? "playlist_add"
                                                                 : (suggestion.modelData.isNew ? "add" : "sell")
                            size: 16
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            Layout.fillWidth: true
                            text: suggestion.text
                            color: Theme.onSurface
                            font.bold: suggestion.modelData.isLeading
                            elide: Text.ElideRight
                        }
                    }
                    background: Rectangle {
                        radius: 6
                        color: suggestion.highlighted ? Theme.secondaryContainer
                                                      : (suggestion.hovered ? Theme.surfaceContainerHighest : "transparent")
                    }
                }
            }
        }
    }
}
