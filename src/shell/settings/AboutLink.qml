import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Settings

// A round link button with its icon and the channel's name under it.
Item {
    id: link

    property url icon
    property string caption
    signal clicked()

    width: 76
    height: 84

    Rectangle {
        id: disc
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56
        height: 56
        radius: 28
        color: area.pressed ? Theme.stroke : Theme.surfaceRaised
        border.width: 1
        border.color: Theme.stroke
        scale: area.pressed ? 0.95 : 1
        Behavior on scale { NumberAnimation { duration: Theme.quick } }

        Image {
            anchors.centerIn: parent
            width: 26
            height: 26
            source: link.icon
            sourceSize: Qt.size(52, 52)
        }
    }

    LText {
        anchors.top: disc.bottom
        anchors.topMargin: Theme.gapS
        anchors.horizontalCenter: parent.horizontalCenter
        text: link.caption
        color: Theme.textMuted
        font.pixelSize: Theme.fontCaption
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: link.clicked()
    }
}
