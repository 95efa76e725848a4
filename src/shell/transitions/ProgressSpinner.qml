import QtQuick
import Lumeno.Shell

// A spinning ring of dots, turned by ProgressAnimation on the frame clock.
Item {
    id: spinner

    property alias running: animation.running
    property alias rotateSpeed: animation.rotateSpeed
    property color color: Theme.primary
    property int size: 40

    implicitWidth: size
    implicitHeight: size

    ProgressAnimation { id: animation }

    Item {
        objectName: "Icon"
        anchors.fill: parent
        rotation: animation.rotation

        Repeater {
            model: 8
            Rectangle {
                id: dot
                required property int index
                readonly property real angle: dot.index * Math.PI / 4
                width: spinner.size * 0.2
                height: dot.width
                radius: dot.width / 2
                x: spinner.size / 2 + Math.cos(dot.angle) * spinner.size * 0.38 - dot.width / 2
                y: spinner.size / 2 + Math.sin(dot.angle) * spinner.size * 0.38 - dot.height / 2
                color: spinner.color
                opacity: 0.2 + 0.8 * dot.index / 7
            }
        }
    }
}
