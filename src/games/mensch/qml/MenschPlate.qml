import QtQuick
import Lumeno.Shell
import Lumeno.Games.Mensch

// One player's plate: a pawn in the seat's colour, the gamer tag and the turn's countdown.
Rectangle {
    id: plate
    property MenschEventManager game
    property int seat: 0
    readonly property bool onTurn: game && game.currentTurn === seat
    readonly property color seatColor: Theme.seatColors[seat]
    readonly property real fill: game ? game.slider[seat] : 0

    objectName: "plate-" + seat
    height: 60
    radius: Theme.radius
    color: Theme.surfaceRaised
    border.color: onTurn ? seatColor : Theme.stroke
    border.width: onTurn ? 3 : 2

    Image {
        id: icon
        x: Theme.gapS
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: -4
        width: 36; height: 36
        source: "qrc:/ui/mensch/pawn_" + plate.seat + ".svg"
        sourceSize: Qt.size(72, 72)
    }
    LText {
        objectName: "name-" + plate.seat
        anchors.left: icon.right
        anchors.leftMargin: Theme.gapS
        anchors.right: parent.right
        anchors.rightMargin: Theme.gapS
        y: Theme.gapS
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        textFormat: Text.PlainText
        text: plate.game ? plate.game.name[plate.seat] : ""
        font.bold: true
        color: plate.onTurn ? Theme.text : Theme.textMuted
    }
    // The countdown of the player's turn.
    Rectangle {
        anchors.left: icon.right
        anchors.leftMargin: Theme.gapS
        anchors.right: parent.right
        anchors.rightMargin: Theme.gapS
        y: parent.height - 18
        height: 8
        radius: 4
        color: Theme.night
        Rectangle {
            objectName: "slider-" + plate.seat
            height: parent.height
            width: parent.width * Math.max(0, Math.min(1, plate.fill))
            radius: 4
            visible: plate.fill > 0
            color: plate.fill < 0.25 ? Theme.danger : plate.seatColor
            Behavior on width { NumberAnimation { duration: 900 } }
        }
    }
}
