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

    LText {
        objectName: "Content Text"
        width: parent.width
        text: view.dialog.message
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
        horizontalAlignment: view.dialog.centred ? Text.AlignHCenter : Text.AlignLeft
        font.pixelSize: Theme.fontLabel
        lineHeight: 1.2
    }

    LButton {
        objectName: "Button Confirm"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 200)
        text: view.dialog.confirmLabel
        onClicked: view.dialog.pressConfirm()
    }
}
