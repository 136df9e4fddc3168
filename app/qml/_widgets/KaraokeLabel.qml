import QtQuick
import QtQuick.Controls
import Kardia

// A text highlighted word by word up to `progress` × `speed`.
Label {
    id: root

    property alias source: karaoke.text
    property alias progress: karaoke.progress
    property alias speed: karaoke.speed

    KaraokeText {
        id: karaoke
        highlightColor: Theme.primary
    }

    text: karaoke.richText
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    font.pixelSize: 22
    lineHeight: 1.3
    color: Theme.onSurface
}
