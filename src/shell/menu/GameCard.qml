import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Menu

// One card of the game panel: the game's picture and title, its entrance fee and how many
// people play it now. The card's objectName is the game's key.
Item {
    id: cell

    property var card: ({})
    property var players
    signal tapped()

    objectName: card.key || ""

    Rectangle {
        id: face
        anchors.fill: parent
        anchors.margins: Theme.gap
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.stroke
        scale: area.pressed ? 0.97 : 1
        Behavior on scale { NumberAnimation { duration: Theme.quick } }

        Image {
            id: picture
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: Theme.gap
            width: parent.width - 2 * Theme.gap
            height: 56
            fillMode: Image.PreserveAspectCrop
            source: "qrc:/lumeno/art/" + (cell.card.picture || "game_dots_and_boxes") + ".svg"
            sourceSize: Qt.size(width * 2, height * 2)
        }

        Rectangle {
            visible: cell.players !== undefined
            anchors.top: picture.top
            anchors.right: picture.right
            anchors.margins: Theme.gap
            height: 20
            width: playersRow.implicitWidth + Theme.gapM
            radius: 10
            color: "#99161339"
            Row {
                id: playersRow
                anchors.centerIn: parent
                spacing: 3
                Rectangle { width: 7; height: 7; radius: 3.5; color: Theme.success; anchors.verticalCenter: parent.verticalCenter }
                LText { objectName: "activePlayers" + cell.card.key; text: cell.players || ""; font.pixelSize: Theme.fontCaption }
            }
        }

        LText {
            objectName: "Title"
            anchors.top: picture.bottom
            anchors.topMargin: 2
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.gapS
            anchors.rightMargin: Theme.gapS
            text: cell.card.title || ""
            font.pixelSize: Theme.fontBody
            font.bold: true
        }

        Row {
            objectName: "Label"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 4
            spacing: Theme.gap
            Image {
                visible: cell.card.showCup === true
                source: "qrc:/lumeno/art/cup.svg"
                sourceSize: Qt.size(16, 16)
                width: 16; height: 16
            }
            LText {
                objectName: "Entrance Fee"
                text: cell.card.fee || ""
                font.pixelSize: Theme.fontCaption
                font.bold: true
                color: cell.card.showCup ? Theme.primary : Theme.success
            }
            LText {
                objectName: "Coin"
                visible: cell.card.showCup === true
                text: cell.card.cupLabel || ""
                font.pixelSize: Theme.fontCaption
                color: Theme.textMuted
            }
        }

        MouseArea { id: area; anchors.fill: parent; onClicked: cell.tapped() }
    }
}
