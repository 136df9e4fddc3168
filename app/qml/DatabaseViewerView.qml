import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Read-only viewer of the local database: pick a table, see its rows.
Page {
    id: root

    readonly property DatabaseViewer viewer: DatabaseViewer {}

    header: UserAppBar {
        title: root.viewer.table ? root.title + " · " + root.viewer.table : root.title
    }
    background: Rectangle { color: Theme.surface }

    ListView {
        objectName: "tableList"
        anchors.fill: parent
        visible: !root.viewer.table
        model: root.viewer.tables
        delegate: ItemDelegate {
            required property string modelData
            width: ListView.view.width
            text: modelData
            Accessible.name: modelData
            onClicked: root.viewer.open(modelData)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        visible: !!root.viewer.table
        spacing: 8

        RowLayout {
            Button {
                objectName: "tablesButton"
                text: qsTr("Tables")
                flat: true
                onClicked: root.viewer.close()
            }
            Label {
                Layout.fillWidth: true
                text: root.viewer.error ? root.viewer.error : qsTr("%n row(s)", "", root.viewer.rows.length)
                color: root.viewer.error ? Theme.error : Theme.onSurfaceVariant
                elide: Text.ElideRight
            }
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
                required property var modelData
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
                            text: modelData + ": " + rowFrame.modelData[index]
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }
}
