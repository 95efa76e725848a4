import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Games.Mensch

// The Mensch playground: the four players' plates in the corners around the board, the ring
// track with home slots, end squares and the dice, the pawns, and the back button.
Item {
    id: page
    objectName: "MenschPage"

    MenschEventManager { id: game }

    function seatAt(corner) { return (game.localSeat + corner) % 4 }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    // The board and the plates keep their places in both languages: seats sit where the
    // board's geometry puts them.
    Column {
        id: column
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(Theme.gapS, (page.height - height - backButton.height - Theme.gapL) / 2)
        spacing: Theme.gapS
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.gapS
            MenschPlate { game: game; seat: page.seatAt(1); width: (board.width - Theme.gapS) / 2 }
            MenschPlate { game: game; seat: page.seatAt(2); width: (board.width - Theme.gapS) / 2 }
        }

        Item {
            id: board
            objectName: "board"
            readonly property real unit: width / 10
            width: Math.min(page.width - 2 * Theme.gapS, page.height - 2 * 64 - backButton.height - 5 * Theme.gapL)
            height: width

            Image {
                anchors.fill: parent
                source: "qrc:/ui/mensch/board.svg"
                sourceSize: Qt.size(width * 2, height * 2)
            }

            // Home slots, track squares and end squares.
            Repeater {
                model: game.places
                delegate: Item {
                    readonly property var place: modelData
                    readonly property real size: board.unit * (place.level === 1 ? 0.88 : (place.level === 0 ? 0.86 : 0.76))
                    objectName: (place.level === 0 ? "holderFirstPlacePlayers-" : (place.level === 1 ? "cell-" : "endDestination-")) + place.index
                    x: place.x * board.unit - width / 2
                    y: place.y * board.unit - height / 2
                    width: size
                    height: size
                    Image {
                        anchors.fill: parent
                        source: "qrc:/ui/mensch/" + (place.level === 0 ? "home_" + place.player
                                                   : place.level === 2 ? "end_" + place.player
                                                   : place.player >= 0 ? "entry_" + place.player : "cell") + ".svg"
                        sourceSize: Qt.size(96, 96)
                    }
                    Image {
                        objectName: "endLight-" + parent.place.index
                        visible: parent.place.level === 2 && game.endLights[parent.place.index] === true
                        anchors.centerIn: parent
                        width: parent.width * 1.25
                        height: width
                        source: "qrc:/ui/mensch/end_light.svg"
                        sourceSize: Qt.size(96, 96)
                    }
                }
            }

            AbstractButton {
                id: dice
                objectName: "dice"
                anchors.centerIn: parent
                width: board.unit * 1.25
                height: width
                z: 1
                onClicked: game.tapDice()
                background: Rectangle {
                    objectName: "diceReady"
                    anchors.centerIn: parent
                    width: parent.width * 1.35
                    height: width
                    radius: width / 2
                    color: "transparent"
                    border.color: Theme.primary
                    border.width: 3
                    visible: game.diceTappable
                    SequentialAnimation on opacity {
                        running: game.diceTappable
                        loops: Animation.Infinite
                        NumberAnimation { from: 1; to: 0.25; duration: 500 }
                        NumberAnimation { from: 0.25; to: 1; duration: 500 }
                    }
                }
                contentItem: Image {
                    source: "qrc:/ui/mensch/dice_" + game.diceFace + ".svg"
                    sourceSize: Qt.size(128, 128)
                    rotation: game.diceRotation
                    scale: game.diceScale
                }
            }

            Repeater {
                model: game.pawnImage
                delegate: Item {
                    id: pawn
                    objectName: "pawn-" + index
                    width: board.unit * 0.92
                    height: width
                    x: pawnX * board.unit - width / 2
                    y: pawnY * board.unit - height * 0.62
                    z: moving ? 4 : (glow ? 3 : 2)
                    // The first child: the glow of a pawn the local player may move.
                    Image {
                        objectName: "glow-" + index
                        visible: glow
                        anchors.centerIn: parent
                        anchors.verticalCenterOffset: parent.height * 0.12
                        width: parent.width * 1.6
                        height: width
                        source: "qrc:/ui/mensch/glow.svg"
                        sourceSize: Qt.size(128, 128)
                        SequentialAnimation on scale {
                            running: glow
                            loops: Animation.Infinite
                            NumberAnimation { from: 0.9; to: 1.1; duration: 450 }
                            NumberAnimation { from: 1.1; to: 0.9; duration: 450 }
                        }
                    }
                    Image {
                        anchors.fill: parent
                        source: "qrc:/ui/mensch/pawn_" + player + ".svg"
                        sourceSize: Qt.size(96, 96)
                    }
                    MouseArea {
                        anchors.centerIn: parent
                        width: Math.max(parent.width * 1.3, 40)
                        height: width
                        enabled: tappable
                        onClicked: game.tapPawn(index)
                    }
                }
            }
        }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: Theme.gapS
            MenschPlate { game: game; seat: page.seatAt(0); width: (board.width - Theme.gapS) / 2 }
            MenschPlate { game: game; seat: page.seatAt(3); width: (board.width - Theme.gapS) / 2 }
        }
    }

    AbstractButton {
        id: backButton
        objectName: "backButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.gapL
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56; height: 56
        onClicked: game.back()
        background: Rectangle { radius: width / 2; color: backButton.down ? Theme.surface : Theme.surfaceRaised; border.color: Theme.stroke; border.width: 2 }
        contentItem: Image { source: "qrc:/ui/match/back.svg"; sourceSize: Qt.size(96, 96); mirror: Lang.rtl }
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
}
