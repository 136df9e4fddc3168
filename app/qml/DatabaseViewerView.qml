import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Read-only viewer of the local database: pick a table, see its rows.
ScreenPage {
    id: root

    required property DatabaseViewerScreen screen
    readonly property DatabaseViewer viewer: screen.viewer

    title: root.viewer.table ? root.screen.title + " · " + root.viewer.table : root.screen.title

    header: UserAppBar {
        screen: root.screen
        title: root.title
    }

    ListView {
        objectName: "tableList"
        anchors.fill: parent
        visible: !root.viewer.table
        focus: visible
        keyNavigationEnabled: true
        model: root.viewer.tables
        delegate: ItemDelegate {
            required property string modelData
            width: ListView.view.width
            text: modelData
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData
            Accessible.onPressAction: root.viewer.open(modelData)
            onClicked: root.viewer.open(modelData)
            Keys.onReturnPressed: root.viewer.open(modelData)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        visible: !!root.viewer.table
        spacing: 8

        RowLayout {
            Button {
                id: tables
                objectName: "tablesButton"
                text: qsTr("Tables")
                flat: true
                onClicked: root.viewer.close()
                Accessible.onPressAction: root.viewer.close()
                FocusRing { parent: tables.background; shown: tables.visualFocus; radius: 4 }
            }
            Label {
                Layout.fillWidth: true
                text: root.viewer.error ? root.viewer.error : qsTr("%n row(s)", "", root.viewer.rows.count)
                color: root.viewer.error ? Theme.error : Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
        }

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: root.viewer.rows.loading
            running: visible
        }

        ListView {
            objectName: "rowList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            model: root.viewer.rows
            delegate: Frame {
                id: rowFrame
                required property var cells
                width: ListView.view.width
                background: Rectangle { radius: 8; color: Theme.surfaceContainer }
                Column {
                    width: parent.width
                    Repeater {
                        model: root.viewer.columns
                        delegate: Label {
                            required property int index
                            required property string modelData
                            width: parent.width
                            wrapMode: Text.Wrap
                            textFormat: Text.PlainText
                            text: modelData + ": " + rowFrame.cells[index]
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }
}
