import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The shared notice with one OK button.
DialogFrame {
    id: view
    objectName: "MessageDialog"

    readonly property QtObject dialog: DialogKit.message

    shown: dialog.showing

    DialogBadge { kind: "info" }

    // A long notice (a game's rules in Persian on a small phone) scrolls inside the panel, so
    // the OK button stays on screen below it.
    Item {
        width: parent.width
        height: textScroller.height

        Flickable {
            id: textScroller
            objectName: "Content Scroller"
            width: parent.width
            height: Math.min(contentHeight, Math.max(120, view.height - 260))
            contentHeight: contentText.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            LText {
                id: contentText
                objectName: "Content Text"
                width: textScroller.width
                text: view.dialog.message
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                horizontalAlignment: view.dialog.centred ? Text.AlignHCenter : Text.AlignLeft
                font.pixelSize: Theme.fontLabel
                lineHeight: 1.2
            }
        }
        ScrollHint { flickable: textScroller }
    }

    LButton {
        objectName: "Button Confirm"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 200)
        text: view.dialog.confirmLabel
        onClicked: view.dialog.pressConfirm()
    }
}
