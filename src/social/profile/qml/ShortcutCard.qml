import QtQuick
import Lumeno.Shell

// A shortcut of the premium tab: a picture and a caption that open another page.
Rectangle {
    id: card

    property string text
    property url icon

    signal clicked()

    height: 84
    radius: Theme.radiusL
    color: area.pressed ? Theme.surfaceRaised : Theme.surface
    border.width: 1
    border.color: Theme.stroke

    Image {
        id: picture
        anchors.left: parent.left
        anchors.leftMargin: Theme.gapM
        anchors.verticalCenter: parent.verticalCenter
        width: 60
        height: 60
        source: card.icon
        sourceSize: Qt.size(width, height)
    }
    LText {
        anchors.left: picture.right
        anchors.leftMargin: Theme.gapM
        anchors.right: parent.right
        anchors.rightMargin: Theme.gapM
        anchors.verticalCenter: parent.verticalCenter
        text: card.text
        font.pixelSize: Theme.fontLabel
        font.bold: true
        wrapMode: Text.WordWrap
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: card.clicked()
    }
}
