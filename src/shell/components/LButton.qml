import QtQuick
import Lumeno.Shell
import QtQuick.Controls.Basic

// The hub's button: a rounded pill with a label; "kind" picks its colours. The tab-button cue
// plays in the controller that handles the press, not here.
Button {
    id: control

    property string kind: "primary" // primary, secondary, danger, ghost
    property color fill: kind === "primary" ? Theme.primary
                       : kind === "danger" ? Theme.danger
                       : kind === "ghost" ? "transparent" : Theme.surfaceRaised
    property color ink: kind === "primary" ? Theme.textDark : Theme.text

    implicitHeight: Theme.buttonHeight
    implicitWidth: Math.max(120, contentItem.implicitWidth + 2 * Theme.gapXL)
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontLabel
    font.bold: true

    contentItem: LText {
        text: control.text
        font: control.font
        color: control.ink
        opacity: control.enabled ? 1 : 0.5
    }

    background: Rectangle {
        radius: height / 2
        color: control.fill
        opacity: control.enabled ? 1 : 0.45
        border.width: control.kind === "ghost" ? 2 : 0
        border.color: Theme.stroke
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "#000000"
            opacity: control.down ? 0.18 : 0
        }
    }

    scale: down ? 0.97 : 1
    Behavior on scale { NumberAnimation { duration: Theme.quick } }
}
