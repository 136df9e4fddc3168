import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// A list card of an item: its display title and, under it, its tags as chips.
// Enter and the accessibility press action activate it as a click does (a
// list item has no press action of its own).
ItemDelegate {
    id: card

    property string title
    property var tags: []
    // The tag whose screen lists the card; its chip does nothing.
    property int currentTagId: 0
    // Extra controls at the end of the title row.
    default property alias trailing: trailingRow.data

    padding: 12
    // A stop of the Tab chain (a delegate is none by default), scrolled into
    // view when reached.
    focusPolicy: Qt.StrongFocus
    onActiveFocusChanged: if (activeFocus && ListView.view)
        ListView.view.positionViewAtIndex(ListView.view.indexAt(x + 1, y + 1), ListView.Contain)
    Accessible.role: Accessible.ListItem
    Accessible.name: title
    Accessible.onPressAction: card.clicked()
    Keys.onReturnPressed: card.clicked()
    Keys.onEnterPressed: card.clicked()

    background: Rectangle {
        radius: 12
        color: card.hovered ? Theme.surfaceContainerHighest : Theme.surfaceContainer
        border.width: card.visualFocus ? 2 : 0
        border.color: Theme.primary
    }

    contentItem: ColumnLayout {
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: 17
                font.weight: Font.Medium
                color: Theme.onSurface
                wrapMode: Text.Wrap
            }
            RowLayout { id: trailingRow }
        }
        ItemTags {
            Layout.fillWidth: true
            tags: card.tags
            currentTagId: card.currentTagId
        }
    }
}
