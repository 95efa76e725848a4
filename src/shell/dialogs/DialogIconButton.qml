import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// A round icon button for the corners of dialogs: a cross to close, an arrow to go back. The
// arrow points against the reading direction, so it turns round in Persian.
Item {
    id: button

    property string glyph: "close"
    signal clicked()

    width: 40
    height: 40

    Rectangle {
        anchors.centerIn: parent
        width: 34
        height: 34
        radius: 17
        color: area.pressed ? Theme.stroke : Theme.surfaceRaised
        border.width: 1
        border.color: Theme.stroke

        Item {
            anchors.centerIn: parent
            width: 14
            height: 14
            visible: button.glyph === "close"
            Rectangle { anchors.centerIn: parent; width: 17; height: 2.5; radius: 1.25; color: Theme.text; rotation: 45 }
            Rectangle { anchors.centerIn: parent; width: 17; height: 2.5; radius: 1.25; color: Theme.text; rotation: -45 }
        }

        // An arrow: a shaft and two strokes that meet at its tip.
        Item {
            anchors.centerIn: parent
            width: 16
            height: 16
            visible: button.glyph === "back"
            transform: Scale { origin.x: 8; xScale: Lang.rtl ? -1 : 1 }
            Rectangle { x: 2; y: 6.75; width: 13; height: 2.5; radius: 1.25; color: Theme.text }
            Rectangle { x: 1.5; y: 6.75; width: 8; height: 2.5; radius: 1.25; color: Theme.text; rotation: -45; transformOrigin: Item.Left }
            Rectangle { x: 1.5; y: 6.75; width: 8; height: 2.5; radius: 1.25; color: Theme.text; rotation: 45; transformOrigin: Item.Left }
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        anchors.margins: -4 // a little more than the circle, for thumbs
        onClicked: button.clicked()
    }
}
