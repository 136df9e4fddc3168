import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// A language and one of its Bible versions, one above the other or, with
// `sideBySide`, in a row.
GridLayout {
    id: root

    property bool sideBySide: false
    property alias languageCode: field.languageCode
    property alias versionCode: field.versionCode
    property alias servedVersions: field.servedVersions
    signal changed(string languageCode, string versionCode)

    columns: sideBySide ? 2 : 1
    rowSpacing: 12
    columnSpacing: 16

    BibleTranslationField {
        id: field
        onChanged: (languageCode, versionCode) => root.changed(languageCode, versionCode)
    }

    component Picker: ColumnLayout {
        id: picker
        property alias label: caption.text
        property alias pickerName: combo.objectName
        property alias model: combo.model
        property alias currentIndex: combo.currentIndex
        signal picked(int index)
        spacing: 4
        Layout.fillWidth: true
        Layout.maximumWidth: 420

        Label { id: caption; color: Theme.onSurfaceVariant; font.pixelSize: 13; Accessible.ignored: true }
        ComboBox {
            id: combo
            Layout.fillWidth: true
            Accessible.role: Accessible.ComboBox
            Accessible.name: caption.text
            FocusRing { shown: combo.visualFocus; gap: 0 }
            // The style's text field would be one more focusable node without
            // a name; the choice is read from the box itself.
            contentItem: Label {
                leftPadding: 12
                text: combo.displayText
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                color: combo.enabled ? Theme.onSurface : Theme.onSurfaceVariant
                Accessible.ignored: true
            }
            onActivated: (index) => picker.picked(index)
            delegate: ItemDelegate {
                required property int index
                required property var modelData
                width: combo.width
                highlighted: combo.highlightedIndex === index
                contentItem: Label { text: parent.modelData; elide: Text.ElideRight; color: Theme.onSurface }
            }
        }
    }

    Picker {
        label: "Language"
        pickerName: "languagePicker"
        model: field.languageNames
        currentIndex: field.languageIndex
        onPicked: (index) => field.pickLanguage(index)
    }
    Picker {
        label: "Version"
        pickerName: "versionPicker"
        model: field.versionNames
        currentIndex: field.versionIndex
        onPicked: (index) => field.pickVersion(index)
    }
}
