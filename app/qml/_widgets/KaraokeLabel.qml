import QtQuick
import QtQuick.Controls
import Kardia

// A text highlighted word by word up to `progress` × `speed`; hidden words
// show as their first letter and a line.
Label {
    id: root

    property alias source: karaoke.text
    property alias progress: karaoke.progress
    property alias speed: karaoke.speed
    property alias hiddenWords: karaoke.hiddenWords

    KaraokeText {
        id: karaoke
        highlightColor: Theme.primary
        textColor: root.color
    }

    text: karaoke.richText
    Accessible.name: karaoke.plainText
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    font.pixelSize: 22
    lineHeight: 1.3
    color: Theme.onSurface
}
