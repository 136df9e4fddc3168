import QtQuick

// What the charts share: the day under the pointer or, from the keyboard, the
// day the cursor is on; arrow keys move it by `step` (and by `bigStep` up and
// down), Home and End go to the ends.
FocusScope {
    id: root

    property int count: 0
    property int step: 1
    property int bigStep: 0
    // The first day drawn: the keyboard stays on the days in view.
    property int firstShown: 0
    // The day the keyboard is on; starts at the last (today).
    property int cursor: count - 1
    // The day under the pointer, -1 without one.
    property int hovered: -1
    // The day the label below the chart speaks of: pointer first, then the
    // keyboard's day while the chart has the focus.
    readonly property int shown: hovered >= 0 ? hovered : activeFocus ? cursor : -1

    activeFocusOnTab: true
    onCountChanged: cursor = count - 1

    function move(by) {
        cursor = Math.max(firstShown, Math.min(count - 1, cursor + by))
    }

    Keys.onLeftPressed: move(-step)
    Keys.onRightPressed: move(step)
    Keys.onUpPressed: move(-bigStep)
    Keys.onDownPressed: move(bigStep)
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Home) { cursor = firstShown; event.accepted = true }
        else if (event.key === Qt.Key_End) { cursor = count - 1; event.accepted = true }
    }
}
