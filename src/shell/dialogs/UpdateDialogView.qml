import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// A newer build: its change log and the update button.
DialogFrame {
    id: view
    objectName: "UpdateDialog"

    readonly property QtObject dialog: DialogKit.update

    shown: dialog.showing
    closeVisible: dialog.closeVisible
    onClosePressed: dialog.pressClose()

    DialogBadge { kind: "update" }

    Flickable {
        width: parent.width
        height: Math.min(changeLog.implicitHeight, 220)
        contentHeight: changeLog.implicitHeight
        clip: true
        visible: changeLog.text.length > 0
        ScrollBar.vertical: ScrollBar { policy: changeLog.implicitHeight > 220 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }

        LText {
            id: changeLog
            objectName: "Change Log"
            width: parent.width
            text: view.dialog.changeLog
            wrapMode: Text.WordWrap
            elide: Text.ElideNone
            horizontalAlignment: view.dialog.centred ? Text.AlignHCenter : Text.AlignLeft
            color: Theme.textMuted
            lineHeight: 1.25
        }
    }

    LButton {
        objectName: "Button Update"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 220)
        text: view.dialog.updateLabel
        onClicked: view.dialog.pressUpdate()
    }
}
