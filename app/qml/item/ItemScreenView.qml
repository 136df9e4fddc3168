import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Kardia

// A shared item: its tags, its text, and the way onto the practice list.
ScreenPage {
    id: root

    required property ItemScreen screen

    title: root.screen.title

    header: UserAppBar { title: root.title; screen: root.screen }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        ItemTags {
            objectName: "itemTags"
            Layout.fillWidth: true
            // In line with the text's margin below.
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.topMargin: 8
            tags: root.screen.tags
        }
        ItemWidget {
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: root.screen.content
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            spacing: 16
            CustomButton {
                objectName: "considerOthers"
                label: "Consider Others"
                type: "secondary"
                pressAction: () => root.screen.considerOthers()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
            CustomButton {
                objectName: "addToPractice"
                label: "Add to Practice"
                type: "primary"
                focus: true
                pressAction: () => root.screen.addToPractice()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
            }
        }
        CopyrightNotice {
            Layout.fillWidth: true
            notice: root.screen.copyright
        }
    }
}
