import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// A round badge above a dialog's title that tells its kind at a glance: a question mark, an
// exclamation mark, an arrow up for updates, a cup for the store.
Item {
    id: badge

    property string kind: "question" // question, warning, update, cup, info
    property color tint: kind === "warning" ? Theme.danger : kind === "update" ? Theme.success
                       : kind === "cup" ? Theme.cup : Theme.accent

    width: parent ? parent.width : 56
    height: 56

    Rectangle {
        anchors.centerIn: parent
        width: 56
        height: 56
        radius: 28
        color: Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, 0.18)
        border.width: 2
        border.color: badge.tint

        LText {
            anchors.centerIn: parent
            visible: badge.kind === "question" || badge.kind === "warning" || badge.kind === "info"
            text: badge.kind === "question" ? "?" : badge.kind === "warning" ? "!" : "i"
            font.pixelSize: 28
            font.bold: true
            color: badge.tint
        }

        // An arrow up.
        Item {
            anchors.centerIn: parent
            width: 24
            height: 26
            visible: badge.kind === "update"
            Rectangle { x: 10; y: 4; width: 4; height: 20; radius: 2; color: badge.tint }
            Rectangle { x: 12; y: 2; width: 14; height: 4; radius: 2; color: badge.tint; rotation: 45; transformOrigin: Item.Left }
            Rectangle { x: 12; y: 2; width: 14; height: 4; radius: 2; color: badge.tint; rotation: 135; transformOrigin: Item.Left }
        }

        // A coffee cup.
        Item {
            anchors.centerIn: parent
            width: 30
            height: 26
            visible: badge.kind === "cup"
            Rectangle { x: 2; y: 8; width: 20; height: 16; radius: 5; color: badge.tint }
            Rectangle { x: 18; y: 11; width: 9; height: 9; radius: 4.5; color: "transparent"; border.width: 3; border.color: badge.tint }
            Rectangle { x: 6; y: 0; width: 3; height: 6; radius: 1.5; color: badge.tint; opacity: 0.7 }
            Rectangle { x: 13; y: 1; width: 3; height: 5; radius: 1.5; color: badge.tint; opacity: 0.7 }
        }
    }
}
