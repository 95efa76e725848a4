import QtQuick
import Lumeno.Shell

// A gender toggle of the completion form: the chosen one is lit, only the other one responds.
Rectangle {
    id: toggle

    property string text
    property url icon
    property bool checked: false

    signal toggled()

    height: 52
    radius: Theme.radius
    color: checked ? Theme.surfaceRaised : Theme.surface
    border.width: checked ? 2 : 1
    border.color: checked ? Theme.primary : Theme.stroke

    Column {
        anchors.centerIn: parent
        spacing: 2
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 22
            height: 22
            source: toggle.icon
            sourceSize: Qt.size(width, height)
        }
        LText {
            anchors.horizontalCenter: parent.horizontalCenter
            width: toggle.width - Theme.gap
            text: toggle.text
            font.bold: toggle.checked
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.fontBody + 6
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !toggle.checked
        onClicked: toggle.toggled()
    }
}
