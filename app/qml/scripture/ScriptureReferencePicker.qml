import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// A reference typed as people write it, and book, chapter and verse pickers
// that follow it, extended by "Add Range" to an end chapter and verse. Each
// picker takes the keyboard: typing jumps through the books.
ColumnLayout {
    id: root

    property alias initialReference: field.initialReference
    readonly property alias reference: field.reference
    signal changed(string reference)
    // The typed reference named a version; the owner says whether it has it.
    property var versionNamed: (code) => true
    // Enter in the reference field.
    signal accepted()

    spacing: 8

    ScriptureReferenceField {
        id: field
        onChanged: (reference) => root.changed(reference)
        onVersionNamed: (code) => {
            if (!root.versionNamed(code))
                field.tellProblem(qsTr("This server has no version called '%1'").arg(code))
        }
        // A pick rewrites the field; the user's own typing is left as typed.
        onTypedChanged: if (!typedReference.field.activeFocus) typedReference.text = typed
    }
    readonly property ScriptureReferenceField referenceField: field

    InputTextField {
        id: typedReference
        objectName: "typedReference"
        Layout.fillWidth: true
        label: qsTr("Reference")
        hint: qsTr("e.g. Romans 8:28 or Ps 23")
        errorText: root.referenceField.problem
        interacted: root.referenceField.problem.length > 0 && text.length > 0
        Component.onCompleted: text = root.referenceField.typed
        onAccepted: root.accepted()
    }
    Connections {
        target: typedReference.field
        function onTextEdited() { root.referenceField.type(typedReference.text) }
    }

    component PickerBox: ComboBox {
        id: box
        Accessible.role: Accessible.ComboBox
        FocusRing { shown: box.visualFocus; gap: 0 }
    }

    component NumberPicker: PickerBox {
        property var choices: []
        property int selected: 1
        implicitWidth: 84
        model: choices
        currentIndex: choices.indexOf(selected)
    }

    Flow {
        Layout.fillWidth: true
        spacing: 8

        PickerBox {
            objectName: "bookPicker"
            width: 190
            model: field.bookNames
            currentIndex: field.bookIndex
            Accessible.name: "Book"
            onActivated: (index) => field.pickBook(index)
        }

        Row {
            spacing: 8

            NumberPicker {
                objectName: "startChapterPicker"
                choices: field.startChapters
                selected: field.startChapter
                Accessible.name: "Chapter"
                onActivated: (index) => field.pickStartChapter(choices[index])
            }
            Label {
                text: ":"
                font.bold: true
                color: Theme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
            NumberPicker {
                objectName: "startVersePicker"
                choices: field.startVerses
                selected: field.startVerse
                Accessible.name: "Verse"
                onActivated: (index) => field.pickStartVerse(choices[index])
            }
            Label {
                visible: field.isRange
                leftPadding: 8
                rightPadding: 8
                text: "to"
                color: Theme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
            NumberPicker {
                objectName: "endChapterPicker"
                visible: field.isRange
                choices: field.endChapters
                selected: field.endChapter
                Accessible.name: "End chapter"
                onActivated: (index) => field.pickEndChapter(choices[index])
            }
            Label {
                visible: field.isRange
                text: ":"
                font.bold: true
                color: Theme.onSurface
                anchors.verticalCenter: parent.verticalCenter
            }
            NumberPicker {
                objectName: "endVersePicker"
                visible: field.isRange
                choices: field.endVerses
                selected: field.endVerse
                Accessible.name: "End verse"
                onActivated: (index) => field.pickEndVerse(choices[index])
            }
        }
    }

    CustomButton {
        objectName: "addRangeButton"
        visible: !field.isRange
        label: "Add Range"
        type: "secondary"
        pressAction: () => field.addRange()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
    }
}
