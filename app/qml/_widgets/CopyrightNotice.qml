import QtQuick
import QtQuick.Controls
import Kardia

// A version's copyright notice: muted text with underlined links that open
// in the web browser.
Label {
    id: root

    property alias notice: copyright.text
    readonly property color muted: Qt.tint(Theme.surface, Qt.rgba(Theme.onSurface.r, Theme.onSurface.g, Theme.onSurface.b, 0.25))
    readonly property color linkColour: Qt.tint(Theme.surface, Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.35))

    ScriptureCopyright { id: copyright }

    visible: notice.length > 0
    leftPadding: 16
    rightPadding: 16
    bottomPadding: 5
    wrapMode: Text.Wrap
    textFormat: Text.StyledText
    font.pixelSize: 12
    color: muted
    linkColor: linkColour
    text: copyright.styledText
    onLinkActivated: (link) => copyright.openLink(link)

    HoverHandler {
        cursorShape: root.hoveredLink ? Qt.PointingHandCursor : Qt.ArrowCursor
    }
}
