import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match

// The results page: the match's players, the winner's avatar and the local player's gains.
Item {
    id: page
    objectName: "WinnersPage"

    WinnerEventManager { id: results }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    AbstractButton {
        objectName: "backButton"
        x: Theme.gapL; y: Theme.gapS
        width: 40; height: 40
        onClicked: results.back()
        contentItem: Image { source: "qrc:/ui/match/back.svg"; sourceSize: Qt.size(80, 80); mirror: Lang.rtl }
    }

    Column {
        anchors.top: parent.top
        anchors.topMargin: Theme.headerHeight
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapXL
        spacing: Theme.gapL

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 110; height: 110
            Image {
                objectName: "winneravatar"
                anchors.fill: parent; anchors.margins: 5
                source: results.winnerAvatar.toString().length > 0 ? results.winnerAvatar : "qrc:/ui/match/no_player.svg"
                sourceSize: Qt.size(220, 220)
                fillMode: Image.PreserveAspectCrop
            }
            Image { anchors.fill: parent; source: "qrc:/ui/match/seat_frame.svg"; sourceSize: Qt.size(220, 220) }
            Image { source: "qrc:/ui/match/trophy.svg"; sourceSize: Qt.size(80, 80); width: 40; height: 40; x: parent.width - 30; y: -10 }
        }
        LText {
            objectName: "Result Text"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: results.resultText
            font.pixelSize: Theme.fontHeadline
            font.bold: true
            color: results.won ? Theme.primary : Theme.text
        }
        Rectangle {
            width: parent.width
            height: gains.implicitHeight + 2 * Theme.gapL
            radius: Theme.radius
            color: Theme.surface
            border.color: Theme.stroke
            Column {
                id: gains
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.gapL
                spacing: Theme.gapM
                Repeater {
                    model: [
                        { name: "Coin", icon: "coin", value: results.coinText, sign: results.coinPlus ? "plus" : "minus", coefficient: "Coin Coefficient", textName: "Coin Text" },
                        { name: "Score", icon: "cup", value: results.scoreText, sign: results.scorePlus ? "plus" : "minus", coefficient: "Score Coefficient", textName: "Score Text" },
                        { name: "Tickets", icon: "spark", value: results.ticketText, sign: "", coefficient: "", textName: "Ticket Text" }
                    ]
                    Row {
                        width: gains.width
                        spacing: Theme.gapM
                        Image { source: "qrc:/ui/match/" + modelData.icon + ".svg"; sourceSize: Qt.size(64, 64); width: 28; height: 28 }
                        LText { width: gains.width - 140; text: Lang.text(modelData.name); anchors.verticalCenter: parent.verticalCenter }
                        Image {
                            objectName: modelData.coefficient
                            visible: modelData.sign.length > 0
                            source: modelData.sign.length > 0 ? "qrc:/ui/match/" + modelData.sign + ".svg" : ""
                            sourceSize: Qt.size(48, 48); width: 22; height: 22
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        LText { objectName: modelData.textName; text: modelData.value; font.bold: true; font.pixelSize: Theme.fontTitle; anchors.verticalCenter: parent.verticalCenter }
                    }
                }
            }
        }
        LText { text: results.playersText; font.bold: true; color: Theme.textMuted }
        GridView {
            objectName: "GridList"
            width: parent.width
            height: 240
            cellWidth: width / 3
            cellHeight: 120
            model: results.players
            delegate: AbstractButton {
                objectName: seatName
                width: GridView.view.cellWidth
                height: GridView.view.cellHeight
                onClicked: results.tapPlayer(index)
                contentItem: Column {
                    spacing: Theme.gap
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 72; height: 72
                        Image {
                            anchors.fill: parent; anchors.margins: 3
                            source: avatar.toString().length > 0 ? avatar : "qrc:/ui/match/no_player.svg"
                            sourceSize: Qt.size(144, 144)
                            fillMode: Image.PreserveAspectCrop
                        }
                        Image { anchors.fill: parent; source: "qrc:/ui/match/seat_frame.svg"; sourceSize: Qt.size(144, 144); visible: winner }
                    }
                    LText { anchors.horizontalCenter: parent.horizontalCenter; textFormat: Text.PlainText; text: tag }
                }
            }
        }
    }

    PlayerCardView { card: results.card }
}
