import QtQuick
import Kardia

// The Browse tab: the screens of its own navigator.
NavigatorView {
    id: root
}
