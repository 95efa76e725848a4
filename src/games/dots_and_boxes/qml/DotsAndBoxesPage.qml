import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Games.DotsAndBoxes

// The Dots and Boxes playground: the two players' plates with avatars, names, scores and turn
// bars, the board, and the bomb, chat and back buttons.
Item {
    id: page
    objectName: "DotsAndBoxesPage"
    function openChatForShots() { game.chat.showChatListPanel() }

    DBPlayground {
        id: game
        boardWidth: playground.width
        boardHeight: playground.height
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    // Seat 0 on the left, seat 1 on the right, whichever seat is the local player.
    Row {
        id: plates
        y: Theme.gapL
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.gapM
        LayoutMirroring.enabled: false
        PlayerPlate {
            objectName: "backGroundWoodLeft"
            seat: 0
            name: game.playerNameZero
            score: game.scoreZero
            scoreName: "TEXTABCD"
            avatarName: "holderImagetwo"
            avatar: game.avatarSeatZero
            barName: "progressPlayerTwo"
            barVisible: game.progressSeatZeroVisible
            barFill: game.progressSeatZero
            onTurn: game.currentTurn === 0
            onClicked: game.tapPlate(0)
        }
        PlayerPlate {
            objectName: "backGroundWoodRight"
            seat: 1
            name: game.playerNameOne
            score: game.scoreOne
            scoreName: "holderScore"
            avatarName: "holderImageOne"
            avatar: game.avatarSeatOne
            barName: "progressPlayerOne"
            barVisible: game.progressSeatOneVisible
            barFill: game.progressSeatOne
            onTurn: game.currentTurn !== 0
            onClicked: game.tapPlate(1)
        }
    }

    LText {
        objectName: "turnText"
        anchors.top: plates.bottom
        anchors.topMargin: Theme.gapS
        anchors.horizontalCenter: parent.horizontalCenter
        text: game.myTurn ? "●" : ""
        color: Theme.primary
    }

    // The lattice is laid out inside a rectangle 120 px wider than the screen, so the board
    // uses the screen's width less a small margin.
    Item {
        id: playground
        objectName: "playground"
        width: page.width + 120
        height: width
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: plates.bottom
        anchors.topMargin: -Theme.gapXL
        LayoutMirroring.enabled: false

        Repeater {
            model: game.board
            delegate: Item {
                id: cell
                objectName: cellName
                x: cellX; y: cellY
                width: cellWidth; height: cellHeight
                readonly property bool isDot: kind === 0
                readonly property bool isBox: kind === 3
                readonly property bool horizontal: kind === 1
                z: isDot ? 3 : (isBox ? 0 : 1)

                // The first child: the empty-line marker, the anchor of the bomb marker.
                Image {
                    anchors.fill: parent
                    visible: !cell.isDot && !cell.isBox && markerVisible
                    source: cell.isDot || cell.isBox ? "" : "qrc:/ui/dots_and_boxes/" + (markerStriped ? "striped_" : "empty_") + (cell.horizontal ? "h" : "v") + ".svg"
                    sourceSize: Qt.size(width * 2, height * 2)
                }
                Image {
                    anchors.fill: parent
                    anchors.margins: cell.isBox ? 2 : 0
                    visible: picture.length > 0 || cell.isDot
                    opacity: cell.isDot ? 1 : cellOpacity
                    source: cell.isDot ? "qrc:/ui/dots_and_boxes/dot.svg" : (picture.length > 0 ? "qrc:/ui/dots_and_boxes/" + picture + ".svg" : "")
                    sourceSize: Qt.size(width * 2, height * 2)
                }
                MouseArea {
                    anchors.fill: parent
                    enabled: !cell.isDot
                    onClicked: game.tapCell(row, column)
                }
            }
        }

        Rectangle {
            objectName: "possibleExplosionArea"
            visible: game.markerVisible
            // The aimed cell and a unit around it: a box with its four lines.
            x: game.markerRect.x - game.board.unit
            y: game.markerRect.y - game.board.unit
            width: game.markerRect.width + 2 * game.board.unit
            height: game.markerRect.height + 2 * game.board.unit
            radius: Theme.radius
            color: game.markerColor
            border.color: Theme.danger
            border.width: 2
            z: 4
        }

        Image {
            objectName: "explosion"
            visible: game.explosionVisible
            readonly property real grow: Math.min(1, game.explosionAge * 4)
            width: game.board.unit * 10 * (0.4 + 0.6 * grow)
            height: width
            x: game.explosionRect.x + game.explosionRect.width / 2 - width / 2
            y: game.explosionRect.y + game.explosionRect.height / 2 - height / 2
            opacity: 1 - Math.max(0, game.explosionAge - 0.5) * 2
            source: "qrc:/ui/dots_and_boxes/explosion.svg"
            sourceSize: Qt.size(240, 240)
            z: 5
        }
    }

    // The local player's bombs left in this match, over the button row.
    LText {
        objectName: "bombsLeft"
        visible: game.bombsLeft >= 0
        anchors.bottom: buttons.top
        anchors.bottomMargin: Theme.gapS
        anchors.horizontalCenter: parent.horizontalCenter
        text: game.bombsLeftText
        color: game.bombsLeft === 0 ? Theme.textMuted : Theme.text
    }

    Row {
        id: buttons
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.gapXL
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.gapXL
        IconButton {
            objectName: "backButton"
            iconSource: "qrc:/ui/match/back.svg"
            mirrorIcon: Lang.rtl
            onClicked: game.back()
        }
        IconButton {
            objectName: "BombButton"
            iconSource: "qrc:/ui/dots_and_boxes/bomb.svg"
            opacity: game.bombsLeft === 0 ? 0.4 : 1
            onClicked: game.explosionPowerUp()
        }
        IconButton {
            objectName: "ChatButton"
            iconSource: "qrc:/ui/dots_and_boxes/chat.svg"
            onClicked: game.chat.showChatListPanel()
        }
    }

    // The bomb panel: the price question with confirm and cancel; once confirmed, how to aim.
    // While it is shown a tap on the board aims the bomb.
    Rectangle {
        objectName: "powerUpPanel"
        visible: game.powerUpPanelVisible
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: panelColumn.implicitHeight + 2 * Theme.gapL
        color: Theme.surface
        border.color: Theme.danger
        border.width: 2
        MouseArea { anchors.fill: parent } // taps on the panel never reach the board
        Column {
            id: panelColumn
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.gapL
            spacing: Theme.gapM
            Row {
                width: parent.width
                spacing: Theme.gapM
                Image {
                    id: panelBomb
                    anchors.verticalCenter: parent.verticalCenter
                    source: "qrc:/ui/dots_and_boxes/bomb.svg"
                    sourceSize: Qt.size(96, 96); width: 40; height: 40
                }
                LText {
                    objectName: "powerUpText"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - panelBomb.width - parent.spacing
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.WordWrap
                    elide: Text.ElideNone
                    text: game.powerUpText
                    font.bold: true
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.gapM
                LButton {
                    objectName: "backButtonPoerUp"
                    width: (panelColumn.width - Theme.gapM) / 2
                    text: Lang.text(game.powerUpConfirmed ? "Cancel" : "No")
                    onClicked: game.backPowerUp()
                }
                LButton {
                    objectName: "confirmPowerUp"
                    visible: !game.powerUpConfirmed
                    width: (panelColumn.width - Theme.gapM) / 2
                    kind: "danger"
                    text: Lang.text("Yes")
                    onClicked: game.confirmPowerUp()
                }
            }
        }
    }

    GameChatPanel {
        anchors.fill: parent
        chat: game.chat
    }

    // Asked here while the shared dialog kit has no quit-game dialog wired.
    Rectangle {
        objectName: "DialogQuitGame"
        anchors.fill: parent
        visible: game.quitDialogVisible
        color: Theme.scrim
        MouseArea { anchors.fill: parent }
        Rectangle {
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.gapXL
            height: quitColumn.implicitHeight + 2 * Theme.gapXL
            radius: Theme.radiusL
            color: Theme.surface
            border.color: Theme.stroke
            Column {
                id: quitColumn
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.gapXL
                spacing: Theme.gapL
                LText { width: parent.width; horizontalAlignment: Text.AlignHCenter; wrapMode: Text.WordWrap; text: Lang.text("YouWillLoseIfYouLeave"); font.pixelSize: Theme.fontTitle }
                LButton { objectName: "OkIWantToLeave"; width: parent.width; kind: "danger"; text: Lang.text("OkIWantToLeave"); onClicked: game.confirmQuit() }
                LButton { objectName: "ContinueTheGame"; width: parent.width; text: Lang.text("ContinueTheGame"); onClicked: game.cancelQuit() }
            }
        }
    }

    PlayerCardView { card: game.card }
}
