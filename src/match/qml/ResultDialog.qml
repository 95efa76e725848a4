import QtQuick
import Lumeno.Shell
import Lumeno.Match

// The result dialog of the lobby: who won, the winner's avatar, the score and coins counted up,
// and sparks for the winner.
Item {
    id: root
    property var lobby
    objectName: "dialogWinner"
    visible: lobby.dialogVisible

    Rectangle { anchors.fill: parent; color: Theme.scrim }
    MouseArea { anchors.fill: parent }

    Item {
        id: luminosity
        objectName: "Luminosity"
        anchors.centerIn: card
        width: 340; height: 340
        visible: root.lobby.effectsVisible
        Rectangle {
            anchors.centerIn: parent
            width: 300; height: 300; radius: 150
            color: Theme.primary
            opacity: 0.18
        }
        RotationAnimator on rotation { from: 0; to: 360; duration: 12000; loops: Animation.Infinite; running: luminosity.visible }
        Repeater {
            objectName: "particle"
            model: 10
            Image {
                source: "qrc:/ui/match/spark.svg"
                sourceSize: Qt.size(28, 28)
                x: 170 + 150 * Math.cos(index * Math.PI / 5) - 14
                y: 170 + 150 * Math.sin(index * Math.PI / 5) - 14
                scale: index % 2 ? 0.7 : 1.1
            }
        }
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.gapXL
        height: column.implicitHeight + 2 * Theme.gapXL
        radius: Theme.radiusL
        color: Theme.surface
        border.color: root.lobby.effectsVisible ? Theme.primary : Theme.stroke
        border.width: 3
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.gapXL
            spacing: Theme.gapM
            Image {
                objectName: "dialogWinnerEmblem"
                anchors.horizontalCenter: parent.horizontalCenter
                // The trophy is the winner's; a loss and a draw have emblems of their own.
                source: root.lobby.dialogOutcome === "lost" ? "qrc:/ui/match/loss.svg"
                      : root.lobby.dialogOutcome === "draw" ? "qrc:/ui/match/draw.svg"
                      : "qrc:/ui/match/trophy.svg"
                sourceSize: Qt.size(112, 112)
                width: 56; height: 56
            }
            LText {
                objectName: "dialogWinnerStatus"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.lobby.dialogStatus
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                maximumLineCount: 2
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.fontTitle
                font.pixelSize: Theme.fontHeadline
                font.bold: true
                color: root.lobby.effectsVisible ? Theme.primary : Theme.text
            }
            LText {
                objectName: "dialogWinnerCaption"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: root.lobby.dialogOutcome === "lost"
                text: Lang.text("Winner")
                font.pixelSize: Theme.fontCaption
                color: Theme.textMuted
            }
            Item {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.lobby.dialogOutcome !== "draw"
                width: 96; height: 96
                opacity: root.lobby.dialogOutcome === "lost" ? 0.85 : 1
                Image {
                    objectName: "dialogWinnerProfilePicture"
                    anchors.fill: parent
                    anchors.margins: 4
                    source: root.lobby.winnerAvatar.toString().length > 0 ? root.lobby.winnerAvatar : "qrc:/ui/match/no_player.svg"
                    sourceSize: Qt.size(192, 192)
                    fillMode: Image.PreserveAspectCrop
                }
                Image { anchors.fill: parent; source: "qrc:/ui/match/seat_frame.svg"; sourceSize: Qt.size(192, 192) }
                BusyIndicatorRing {
                    objectName: "loadingCircle"
                    anchors.centerIn: parent
                    visible: root.lobby.loadingCircleVisible
                }
            }
            LText {
                objectName: "dialogWinnerGamertag"
                visible: root.lobby.dialogOutcome !== "draw"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: root.lobby.dialogGamerTag
                font.pixelSize: Theme.fontTitle
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.gapXL
                LayoutMirroring.enabled: false
                Row {
                    spacing: Theme.gapS
                    Image { objectName: "dialogWinnerScoreIcon"; source: "qrc:/lumeno/art/star.svg"; sourceSize: Qt.size(64, 64); width: 28; height: 28 }
                    LText { objectName: "dialogWinnerCup"; text: root.lobby.cupText.text; font.pixelSize: Theme.fontTitle; font.bold: true }
                }
                Row {
                    spacing: Theme.gapS
                    Image { source: "qrc:/ui/match/coin.svg"; sourceSize: Qt.size(64, 64); width: 28; height: 28 }
                    LText { objectName: "dialogWinnerCoin"; text: root.lobby.coinText.text; font.pixelSize: Theme.fontTitle; font.bold: true; color: Theme.coin }
                }
            }
            // The same game again once the lobby closes; after the tap it waits for that.
            LButton {
                objectName: "dialogWinnerPlayAgain"
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 220)
                visible: root.lobby.playAgainAvailable
                enabled: !root.lobby.playAgainChosen
                text: Lang.text(root.lobby.playAgainChosen ? "PlayAgainChosen" : "PlayAgain")
                onClicked: root.lobby.playAgain()
            }
        }
    }
}
