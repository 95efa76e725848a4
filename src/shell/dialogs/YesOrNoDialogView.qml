import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The shared question with two answers.
DialogFrame {
    id: view
    objectName: "YesOrNoDialog"

    readonly property QtObject dialog: DialogKit.yesOrNo

    shown: dialog.showing
    closeVisible: !dialog.stayOnTop
    onClosePressed: dialog.pressClose()

    DialogBadge { kind: "question" }

    DialogTitle {
        objectName: "Dialog Title"
        text: view.dialog.title
    }

    Row {
        width: parent.width
        spacing: Theme.gapM

        LButton {
            objectName: "Cancel"
            width: (parent.width - parent.spacing) / 2
            kind: "secondary"
            text: view.dialog.noLabel
            onClicked: view.dialog.pressCancel()
        }
        LButton {
            objectName: "Confirm"
            width: (parent.width - parent.spacing) / 2
            text: view.dialog.yesLabel
            onClicked: view.dialog.pressConfirm()
        }
    }
}
