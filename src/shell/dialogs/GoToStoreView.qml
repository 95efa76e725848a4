import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// Not enough cups: the way to the store.
DialogFrame {
    id: view
    objectName: "GoToStore"

    readonly property QtObject dialog: DialogKit.goToStore

    shown: dialog.showing
    closeVisible: true
    onClosePressed: dialog.pressClose()

    DialogBadge { kind: "cup" }

    DialogTitle {
        objectName: "Dialog Title"
        text: view.dialog.title
    }

    LButton {
        objectName: "Confirm"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 220)
        text: view.dialog.confirmLabel
        onClicked: view.dialog.pressConfirm()
    }
}
