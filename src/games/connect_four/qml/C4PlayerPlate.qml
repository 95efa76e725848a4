import QtQuick
import Lumeno.Shell

// One seat's plate: its disc, the gamer tag and the countdown of its turn.
Rectangle {
    id: plate
    property int seat: 0
    property string name
    property string nameObject
    property string sliderObject
    property real slider: 1
    property bool onTurn: false
    property bool local: false
    readonly property color seatColor: Theme.seatColors[seat === 0 ? 0 : 1]

    height: 72
    radius: Theme.radius
    color: Theme.surfaceRaised
    border.color: onTurn ? seatColor : Theme.stroke
    border.width: onTurn ? 3 : 2

    Image {
        id: disc
        anchors.left: parent.left
        anchors.leftMargin: Theme.gapS
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -6
        width: 36; height: 36
        source: "qrc:/ui/connect_four/disc_" + (plate.seat === 0 ? "0" : "1") + ".svg"
        sourceSize: Qt.size(72, 72)
        scale: plate.onTurn ? 1.0 : 0.85
        Behavior on scale { NumberAnimation { duration: Theme.normal } }
    }
    LText {
        objectName: plate.nameObject
        anchors.left: disc.right
        anchors.leftMargin: Theme.gapS
        anchors.right: parent.right
        anchors.rightMargin: Theme.gapS
        anchors.verticalCenter: disc.verticalCenter
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        elide: Text.ElideRight
        text: plate.name
        font.bold: plate.local
        color: plate.local ? Theme.primary : Theme.text
    }
    // The countdown drains toward its far end: toward the board's centre line in both languages.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height - 16
        width: parent.width - 2 * Theme.gapS
        height: 8
        radius: 4
        color: Theme.night
        Rectangle {
            objectName: plate.sliderObject
            anchors.left: parent.left
            height: parent.height
            width: parent.width * Math.max(0, Math.min(1, plate.slider))
            radius: 4
            opacity: plate.onTurn ? 1 : 0.35
            color: plate.slider < 0.25 ? Theme.danger : plate.seatColor
        }
    }
}
