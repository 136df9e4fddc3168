import QtQuick
import Kardia

// The Browse tab: the screens of its own navigator.
NavigatorView {
    required property BrowseNavigator screen

    focus: true
    navigator: screen.tabNavigator
}
