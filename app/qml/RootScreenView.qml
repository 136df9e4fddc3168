import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The four root tabs; only the selected tab's screen exists.
Page {
    id: root

    required property RootScreen screen

    background: Rectangle { color: Theme.surface }

    Loader {
        id: body
        anchors.fill: parent
        sourceComponent: [browseTab, partnersTab, statsTab, practiceTab][root.screen.selectedIndex]
    }

    Component {
        id: browseTab
        BrowseTabView { navigator: root.screen.browseNavigator }
    }
    Component {
        id: partnersTab
        DatabaseViewerView { title: qsTr("Partners") }
    }
    Component {
        id: statsTab
        DatabaseViewerView { title: qsTr("Stats") }
    }
    Component {
        id: practiceTab
        PracticeTabView {}
    }

    footer: Rectangle {
        implicitHeight: 72
        color: Theme.surfaceContainer

        RowLayout {
            anchors.fill: parent
            spacing: 0

            Repeater {
                model: root.screen.tabs
                delegate: AbstractButton {
                    id: tab
                    required property int index
                    required property var modelData
                    readonly property bool selected: root.screen.selectedIndex === index

                    objectName: "tab" + modelData.title
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Accessible.role: Accessible.PageTab
                    Accessible.name: modelData.title
                    Accessible.checked: selected
                    onClicked: root.screen._changePage(index)

                    contentItem: ColumnLayout {
                        spacing: 2
                        Item { Layout.fillHeight: true }
                        Rectangle {
                            Layout.alignment: Qt.AlignHCenter
                            implicitWidth: 64
                            implicitHeight: 32
                            radius: 16
                            color: tab.selected ? Theme.secondaryContainer : "transparent"
                            Icon {
                                anchors.centerIn: parent
                                name: tab.modelData.icon
                                color: tab.selected ? Theme.primary : Theme.onSurfaceVariant
                            }
                        }
                        Label {
                            Layout.alignment: Qt.AlignHCenter
                            text: tab.modelData.title
                            font.pixelSize: 12
                            font.bold: tab.selected
                            color: tab.selected ? Theme.onSurface : Theme.onSurfaceVariant
                        }
                        Item { Layout.fillHeight: true }
                    }
                }
            }
        }
    }
}
