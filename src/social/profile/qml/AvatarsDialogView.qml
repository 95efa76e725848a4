import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs
import Lumeno.Shell.Menu

// The avatar chooser: the server's avatar pictures in a grid; a tap picks one.
DialogFrame {
    id: view
    objectName: "OpenAvatarsDialogs"

    property QtObject dialog

    shown: dialog ? dialog.showing : false
    closeVisible: true
    onClosePressed: dialog.pressClose()
    onScrimPressed: dialog.pressClose()

    DialogTitle {
        objectName: "Dialog Title"
        clearCorner: true
        text: Lang.text("changePicture")
    }

    Item {
        width: parent.width
        height: 260

        ProgressSpinner {
            objectName: "loading circle"
            anchors.centerIn: parent
            visible: view.dialog ? view.dialog.loading : false
        }

        GridView {
            id: grid
            objectName: "AvatarList"
            anchors.fill: parent
            clip: true
            cellWidth: width / 3
            cellHeight: cellWidth
            model: view.dialog ? view.dialog.cells : null
            delegate: Item {
                required property int index
                required property var image
                required property bool ready
                required property bool current
                objectName: "avatar-" + index
                width: grid.cellWidth
                height: grid.cellHeight
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: Theme.gap
                    radius: width / 2
                    color: cellArea.pressed ? Theme.stroke : Theme.surfaceRaised
                    // The picture worn now wears a ring and a check mark.
                    border.width: parent.current ? 3 : 0
                    border.color: Theme.accent
                }
                AvatarImage {
                    anchors.fill: parent
                    anchors.margins: Theme.gapS
                    image: parent.image
                }
                Rectangle {
                    objectName: "Current"
                    visible: parent.current
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: Theme.gapS
                    width: 22
                    height: 22
                    radius: 11
                    color: Theme.accent
                    LText {
                        anchors.centerIn: parent
                        text: "\u2713"
                        color: Theme.textDark
                        font.bold: true
                    }
                }
                MouseArea {
                    id: cellArea
                    anchors.fill: parent
                    enabled: parent.ready
                    onClicked: view.dialog.pressCell(parent.index)
                }
            }
        }
    }
}
