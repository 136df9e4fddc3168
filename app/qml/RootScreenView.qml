import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// The four root tabs; only the selected tab's screen exists.
ScreenPage {
    id: root

    required property RootScreen screen

    title: qsTr("Kardia")
    maximumContentWidth: width

    function showTab() {
        body.setSource("qrc:/Kardia/qml/" + root.screen.tab.view, { screen: root.screen.tab })
    }

    Loader {
        id: body
        anchors.fill: parent
        focus: true
        Component.onCompleted: root.showTab()
    }

    Connections {
        target: root.screen
        function onSelectedIndexChanged() { root.showTab() }
    }

    Repeater {
        model: root.screen.tabs.length
        delegate: Item {
            required property int index
            Shortcut {
                sequence: "Ctrl+" + (index + 1)
                onActivated: root.screen._changePage(index)
            }
        }
    }

    footer: TabBar {
        id: tabBar
        objectName: "rootTabBar"
        position: TabBar.Footer
        currentIndex: root.screen.selectedIndex
        Accessible.role: Accessible.PageTabList
        background: Rectangle { color: Theme.surfaceContainer }
        // The selected tab shows its own pill; no sliding underline that lags
        // behind a tab change.
        contentItem: ListView {
            model: tabBar.contentModel
            currentIndex: tabBar.currentIndex
            orientation: ListView.Horizontal
            boundsBehavior: Flickable.StopAtBounds
            interactive: false
        }

        Repeater {
            model: root.screen.tabs
            delegate: TabButton {
                id: tab
                required property int index
                required property var modelData
                readonly property bool selected: root.screen.selectedIndex === index

                objectName: "tab" + modelData.title
                implicitHeight: 72
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.title
                Accessible.checked: selected
                Accessible.onPressAction: root.screen._changePage(index)
                onClicked: root.screen._changePage(index)

                background: Rectangle {
                    color: "transparent"
                    border.width: tab.visualFocus ? 2 : 0
                    border.color: Theme.primary
                    radius: 8
                }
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
