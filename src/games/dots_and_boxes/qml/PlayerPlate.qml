import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Games.DotsAndBoxes

// One player's plate: avatar, name, score and the bar that drains during their turn.
AbstractButton {
    id: plate
    property int seat: 0
    property string name
    property string score
    property string scoreName
    property string avatarName
    property url avatar
    property string barName
    property bool barVisible: false
    property real barFill: 0
    property bool onTurn: false
    readonly property color seatColor: Theme.seatColors[seat === 0 ? 0 : 1]

    width: 160; height: 84
    background: Rectangle {
        radius: Theme.radius
        color: Theme.surfaceRaised
        border.color: plate.onTurn ? plate.seatColor : Theme.stroke
        border.width: plate.onTurn ? 3 : 2
    }
    // The plate keeps its own layout in both languages (the plates' row does not mirror
    // either); the texts align themselves.
    contentItem: Item {
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        Item {
            id: avatarBox
            x: Theme.gapS; y: Theme.gapS
            width: 52; height: 52
            Rectangle { anchors.fill: parent; radius: width / 2; color: plate.seatColor }
            Image {
                objectName: plate.avatarName
                anchors.fill: parent; anchors.margins: 3
                source: plate.avatar.toString().length > 0 ? plate.avatar : "qrc:/ui/match/no_player.svg"
                sourceSize: Qt.size(104, 104)
                fillMode: Image.PreserveAspectCrop
            }
        }
        Column {
            anchors.left: avatarBox.right
            anchors.leftMargin: Theme.gapS
            anchors.right: parent.right
            y: Theme.gapS
            LText {
                objectName: plate.seat === 0 ? "playerNameZero" : "playerNameOne"
                width: parent.width
                elide: Text.ElideRight
                textFormat: Text.PlainText
                text: plate.name
                font.bold: true
            }
            LText {
                objectName: plate.scoreName
                text: plate.score
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                color: plate.seatColor
            }
        }
        Rectangle {
            x: Theme.gapS
            y: parent.height - 14
            width: parent.width - 2 * Theme.gapS
            height: 8
            radius: 4
            color: Theme.night
            Rectangle {
                objectName: plate.barName
                visible: plate.barVisible
                height: parent.height
                width: parent.width * plate.barFill
                radius: 4
                color: plate.barFill < 0.25 ? Theme.danger : plate.seatColor
            }
        }
    }
}
