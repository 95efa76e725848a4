import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// Leaving a match loses it: leave or continue.
DialogFrame {
    id: view
    objectName: "DialogQuitGame"

    readonly property QtObject dialog: DialogKit.quitGame

    shown: dialog.showing
    closeVisible: true
    onClosePressed: dialog.pressClose()

    DialogBadge { kind: "warning" }

    DialogTitle {
        objectName: "Dialog Title"
        text: view.dialog.title
    }

    Row {
        width: parent.width
        spacing: Theme.gapM

        LButton {
            objectName: "Confirm"
            width: (parent.width - parent.spacing) / 2
            kind: "danger"
            ink: Theme.text
            text: view.dialog.confirmLabel
            onClicked: view.dialog.pressConfirm()
        }
        LButton {
            objectName: "Cancel"
            width: (parent.width - parent.spacing) / 2
            text: view.dialog.cancelLabel
            onClicked: view.dialog.pressCancel()
        }
    }
}
