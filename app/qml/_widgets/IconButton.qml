import QtQuick
import QtQuick.Controls
import Kardia

// A flat button showing only an icon: its label is the accessible name and
// the tool tip, and a ring shows the keyboard focus.
ToolButton {
    id: root

    property string iconName
    property string label
    property int iconSize: 24
    property color iconColor: Theme.onSurface

    Accessible.name: label
    Accessible.onPressAction: if (enabled) clicked()
    // Only while the button shows: a page left behind takes its tooltip along.
    ToolTip.visible: (hovered || visualFocus) && label.length > 0 && visible
    ToolTip.text: label
    contentItem: Icon { name: root.iconName; size: root.iconSize; color: root.iconColor }

    FocusRing { shown: root.visualFocus; gap: 0; radius: width / 2 }
}
