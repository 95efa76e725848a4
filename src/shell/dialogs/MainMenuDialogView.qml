import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The main menu's link panel.
DialogFrame {
    id: view
    objectName: "DialogMainMenu"

    readonly property QtObject dialog: DialogKit.mainMenu

    shown: dialog.showing
    closeVisible: true
    onClosePressed: dialog.pressClose()
    onScrimPressed: dialog.pressClose()

    DialogTitle {
        objectName: "Dialog Title"
        clearCorner: true
        text: view.dialog.title
        color: Theme.primary
    }

    Column {
        width: parent.width
        spacing: Theme.gapS

        Repeater {
            model: view.dialog.buttons
            delegate: LButton {
                id: entry
                required property var modelData
                objectName: entry.modelData.name
                width: parent.width
                kind: "secondary"
                text: entry.modelData.label
                onClicked: view.dialog.pressButton(entry.modelData.name)
            }
        }
    }
}
