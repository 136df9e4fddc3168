import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

ColumnLayout {
    property string icon
    property string text

    spacing: 12

    Icon {
        Layout.alignment: Qt.AlignHCenter
        name: parent.icon
        size: 48
        color: Theme.onSurfaceVariant
    }
    Label {
        Layout.alignment: Qt.AlignHCenter
        text: parent.text
        color: Theme.onSurfaceVariant
    }
}
