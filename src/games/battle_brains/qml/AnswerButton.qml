import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell

// One answer: white, green for a right answer and red for a wrong one, with the option in big
// digits.
AbstractButton {
    id: button
    property int flash: 0
    property string textName
    height: 104
    background: Rectangle {
        radius: Theme.radiusL
        color: button.flash === 1 ? Theme.success : button.flash === 2 ? Theme.danger : "#FFFFFF"
        border.color: button.flash === 0 ? Theme.stroke : "#FFFFFF"
        border.width: 3
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 3
            height: 8
            radius: 4
            color: "#000000"
            opacity: button.down ? 0.0 : 0.08
        }
    }
    contentItem: LText {
        objectName: button.textName
        text: button.text
        font.pixelSize: 40
        font.bold: true
        color: button.flash === 0 ? Theme.textDark : "#FFFFFF"
        opacity: button.enabled ? 1 : 0.4
    }
    scale: down ? 0.96 : 1
    Behavior on scale { NumberAnimation { duration: Theme.quick } }
}
