import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// "Please wait" over a long request, with a close button only when it may be cancelled.
DialogFrame {
    id: view
    objectName: "WaitingDialog"

    readonly property QtObject dialog: DialogKit.waiting

    shown: dialog.showing
    panelWidth: Math.min(width - 2 * Theme.gapXL, 260)
    closeVisible: dialog.closeVisible
    onClosePressed: dialog.pressClose()

    ProgressSpinner {
        anchors.horizontalCenter: parent.horizontalCenter
        running: view.shown
    }

    LText {
        objectName: "Text"
        width: parent.width
        text: view.dialog.text
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
        font.pixelSize: Theme.fontLabel
        color: Theme.textMuted
    }
}
