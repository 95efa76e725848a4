import QtQuick
import Lumeno.Shell
import Lumeno.Match

// A spinning ring shown while a picture is on its way.
Item {
    id: ring
    width: 40; height: 40
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 4
        border.color: Theme.stroke
    }
    Rectangle {
        width: 10; height: 10; radius: 5
        color: Theme.accent
        x: ring.width / 2 - 5
        y: -1
    }
    RotationAnimator on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: ring.visible }
}
