import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Kardia

ApplicationWindow {
    id: window

    width: 1024
    height: 768
    minimumWidth: 420
    minimumHeight: 560
    visible: true
    title: qsTr("Kardia")

    color: Theme.surface
    Behavior on color { ColorAnimation { duration: 200 } }

    Material.theme: ThemeState.isDarkMode ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.surface
    Material.foreground: Theme.onSurface

    // One root app object per dark-mode value: a change builds a new one.
    Repeater {
        model: [ThemeState.isDarkMode]
        delegate: MyAppView {
            width: window.contentItem.width
            height: window.contentItem.height
        }
    }
}
