import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Rearrange: tap the next word's tile, or drag it into the answer box.
ScreenPage {
    id: root

    required property RearrangeScreen screen

    title: root.screen.title

    readonly property color hoverLayer: Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.08)

    // Keyboard placement keeps the focus in the tiles: on the tile that took
    // the placed one's position.
    function place(tile) {
        const keyboard = tile.visualFocus
        const row = tile.index
        root.screen.tapTile(row)
        if (keyboard)
            Qt.callLater(root.focusTile, row)
    }
    function focusTile(row) {
        const count = tiles.count
        if (count > 0)
            tiles.itemAt(Math.min(row, count - 1)).forceActiveFocus(Qt.TabFocusReason)
    }

    header: PracticeModeAppBar {
        title: root.title
        icon: root.screen.modeIcon
        modeLabel: root.screen.modeLabel
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16

        // The words placed so far; tiles are dropped here.
        Rectangle {
            objectName: "answerBox"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(80, arranged.implicitHeight + 24)
            radius: 8
            color: "transparent"
            border.width: dropArea.containsDrag ? 2 : 1
            border.color: dropArea.containsDrag ? Theme.primary : "#BDBDBD"

            Label {
                id: arranged
                objectName: "arrangedText"
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 12
                text: root.screen.arrangedText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: 18
                color: Theme.onSurface
            }
            DropArea {
                id: dropArea
                anchors.fill: parent
                keys: ["rearrangeTile"]
                onDropped: (drop) => {
                    root.screen.dropTile(drop.source.row)
                    drop.accept()
                }
            }
        }

        ScrollView {
            id: tileArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth

            Flow {
                width: tileArea.availableWidth
                spacing: 8

                Repeater {
                    id: tiles
                    model: root.screen.tiles

                    delegate: AbstractButton {
                        id: tile

                        required property int index
                        required property string word
                        required property bool hinted

                        objectName: "tile" + index
                        focusPolicy: Qt.StrongFocus
                        Accessible.role: Accessible.Button
                        Accessible.name: word
                        Accessible.onPressAction: root.place(tile)
                        padding: 12
                        topPadding: 8
                        bottomPadding: 8
                        opacity: drag.active ? 0.3 : 1
                        onClicked: root.place(tile)
                        Keys.onReturnPressed: root.place(tile)
                        Keys.onEnterPressed: root.place(tile)

                        contentItem: Label {
                            text: tile.word
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: 16
                            font.bold: tile.hinted
                            color: tile.hinted ? Theme.primary : Theme.onSurface
                        }
                        background: Card {
                            implicitWidth: 40
                            elevation: tile.hinted ? 3 : 1
                            color: tile.hinted ? Theme.surfaceContainerHighest
                                               : (tile.hovered ? Qt.tint(Theme.surfaceContainer, root.hoverLayer)
                                                               : Theme.surfaceContainer)
                            focusRing: tile.visualFocus
                        }

                        DragHandler {
                            id: drag
                            target: null
                            // The tile area does not take a started drag over as a scroll.
                            grabPermissions: PointerHandler.CanTakeOverFromAnything
                            onActiveChanged: active ? ghost.start(tile) : ghost.finish()
                            onTranslationChanged: ghost.follow(translation)
                        }
                    }
                }
            }
        }

        LaterCompletedButtons {
            Layout.fillWidth: true
            screen: root.screen
            laterLabel: "Play Later"
        }
    }

    // The raised copy of a dragged tile that follows the pointer.
    Card {
        id: ghost

        property int row: -1
        property point origin

        function start(tile) {
            origin = tile.mapToItem(ghost.parent, 0, 0)
            x = origin.x
            y = origin.y
            width = tile.width
            height = tile.height
            ghostLabel.text = tile.word
            row = tile.index
        }
        function follow(translation) {
            x = origin.x + translation.x
            y = origin.y + translation.y
        }
        function finish() {
            if (row < 0)
                return
            Drag.drop()
            row = -1
        }

        visible: row >= 0
        z: 10
        elevation: 4
        radius: 4
        color: Theme.surfaceContainerHighest
        Drag.active: row >= 0
        Drag.keys: ["rearrangeTile"]
        Drag.hotSpot.x: width / 2
        Drag.hotSpot.y: height / 2

        Label {
            id: ghostLabel
            anchors.centerIn: parent
            font.pixelSize: 16
            color: Theme.onSurface
        }
    }
}
