import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// Title bar of the main screens: back arrow when a screen lies below, the
// title, the screen's actions and the user menu.
ToolBar {
    id: root

    property string title
    // The screen this bar belongs to: the arrow shows when a screen lies
    // below it on its own navigator, and leaves that navigator.
    property Screen screen: null
    property var backAction: null
    default property alias actions: actionRow.data

    readonly property bool showBack: !!screen && screen.hasScreenBelow

    function goBack() {
        if (backAction)
            backAction()
        else
            screen.finish(undefined)
    }

    background: Rectangle { color: Theme.surface }

    // Qt 6.4 carries out no press action on a menu item by itself: a screen
    // reader's activate command triggers it here.
    component ChoiceItem: MenuItem {
        Accessible.onPressAction: triggered()
    }

    Shortcut {
        sequences: [StandardKey.Back, "Escape"]
        enabled: root.showBack && root.visible && root.enabled
        onActivated: root.goBack()
    }

    RowLayout {
        anchors.fill: parent
        spacing: 4

        IconButton {
            objectName: "backButton"
            visible: root.showBack
            label: qsTr("Back")
            iconName: "arrow_back"
            onClicked: root.goBack()
        }

        Label {
            Layout.fillWidth: true
            Layout.leftMargin: root.showBack ? 0 : 16
            text: root.title
            color: Theme.onSurface
            font.pixelSize: 22
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
        }

        RowLayout {
            id: actionRow
        }

        Label {
            objectName: "syncStatus"
            visible: text !== ""
            text: SyncStatus.text
            color: Theme.onSurfaceVariant
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.description: SyncStatus.details
            HoverHandler { id: statusHover }
            ToolTip.visible: statusHover.hovered && SyncStatus.details !== "" && visible
            ToolTip.text: SyncStatus.details
        }

        ToolButton {
            objectName: "syncTryNow"
            visible: SyncStatus.waiting > 0 && !SyncStatus.sending
            text: qsTr("Try now")
            Accessible.name: qsTr("Try now to send the waiting changes")
            onClicked: SyncStatus.tryNow()
        }

        IconButton {
            objectName: "userMenuButton"
            label: qsTr("User menu")
            iconName: "account_circle"
            onClicked: menu.open()

            Menu {
                id: menu
                y: parent.height
                ChoiceItem { objectName: "menuProfile"; text: qsTr("Profile"); onTriggered: UserMenu.choose("profile") }
                ChoiceItem { objectName: "menuSettings"; text: qsTr("Settings"); onTriggered: UserMenu.choose("settings") }
                ChoiceItem { objectName: "menuImport"; text: qsTr("Import…"); onTriggered: UserMenu.choose("import") }
                ChoiceItem { objectName: "menuExport"; text: qsTr("Export…"); onTriggered: UserMenu.choose("export") }
                MenuSeparator {}
                ChoiceItem { objectName: "menuLogout"; text: qsTr("Logout"); onTriggered: UserMenu.choose("logout") }
            }
        }
    }
}
