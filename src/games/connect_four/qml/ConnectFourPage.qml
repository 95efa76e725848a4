import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Games.ConnectFour

// The Connect Four playground: both seats' plates with names and countdowns, whose turn it is,
// the 6 × 6 board with its column buttons, landing hints and falling discs, and the back button.
// Persian mirrors the plates and countdowns; the board keeps column 0 on the left, as the
// server numbers the columns and both players see one board.
Item {
    id: page
    objectName: "ConnectFourPage"

    ConnectFourPlayGround {
        id: game
        boardWidth: playground.width
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    Row {
        id: plates
        y: Theme.gapL
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.gapS
        readonly property real plateWidth: Math.min(180, (page.width - 2 * Theme.gapL - spacing) / 2)
        // Seat 0 on the reading side's start, seat 1 on its end.
        C4PlayerPlate {
            width: plates.plateWidth
            seat: 0
            name: game.nameSeatZero
            nameObject: "holderNamePlayerTwo"
            sliderObject: "sliderPlayerTwo"
            slider: game.sliderSeatZero
            onTurn: game.currentTurn === 0 && !game.over
            local: game.localSeat === 0
        }
        C4PlayerPlate {
            width: plates.plateWidth
            seat: 1
            name: game.nameSeatOne
            nameObject: "holderNamePlayerOne"
            sliderObject: "sliderPlayerOne"
            slider: game.sliderSeatOne
            onTurn: game.currentTurn === 1 && !game.over
            local: game.localSeat === 1
        }
    }

    LText {
        id: turnText
        objectName: "turnText"
        anchors.top: plates.bottom
        anchors.topMargin: Theme.gapM
        anchors.horizontalCenter: parent.horizontalCenter
        font.pixelSize: Theme.fontTitle
        font.bold: true
        color: game.myTurn ? Theme.primary : Theme.textMuted
        text: game.over ? "" : game.currentTurn < 0 ? Lang.text("C4WaitingForTheFirstTurn")
            : game.myTurn ? Lang.text("YOUR_TURN") : Lang.text("C4OpponentsTurn")
    }

    // The board frame with the cells inside; the discs fall from the top row.
    Item {
        id: boardArea
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        readonly property real room: Math.min(page.width - 2 * Theme.gapL,
                                              page.height - turnText.y - turnText.height - 2 * Theme.gapXL - 56 - Theme.gapXL - 48)
        width: room
        height: room + 48
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: turnText.bottom
        anchors.topMargin: Theme.gapS

        // The arrows over the columns, while the local player may drop a disc.
        Row {
            id: arrows
            x: playground.x
            y: 0
            height: 40
            Repeater {
                model: 6
                Image {
                    width: playground.width / 6
                    height: 36
                    fillMode: Image.PreserveAspectFit
                    source: "qrc:/ui/connect_four/arrow.svg"
                    sourceSize: Qt.size(72, 72)
                    opacity: game.myTurn && !game.over ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: Theme.normal } }
                }
            }
        }

        Image {
            id: frame
            x: playground.x - 10
            y: playground.y - 10
            width: playground.width + 20
            height: (playground.width + 20) * 440 / 400
            source: "qrc:/ui/connect_four/board_frame.svg"
            sourceSize: Qt.size(width * 2, height * 2)
        }

        Item {
            id: playground
            objectName: "playground"
            x: 10
            y: 48
            width: boardArea.room - 20
            height: width
            clip: false

            // The cells and their landing hints (cellLayer2).
            Repeater {
                model: game.board
                delegate: Item {
                    objectName: cellName
                    x: cellX; y: cellY
                    width: cellSize; height: cellSize
                    Image {
                        anchors.fill: parent
                        anchors.margins: -0.5 // neighbouring cells overlap, so no seam shows between them
                        source: "qrc:/ui/connect_four/cell.svg"
                        sourceSize: Qt.size(192, 192)
                    }
                    Image {
                        objectName: "hint-" + column + "-" + row
                        anchors.fill: parent
                        visible: hintVisible
                        source: hintPicture.length > 0 ? "qrc:/ui/connect_four/" + hintPicture + ".svg" : ""
                        sourceSize: Qt.size(192, 192)
                        SequentialAnimation on opacity {
                            running: hintVisible
                            loops: Animation.Infinite
                            NumberAnimation { from: 1; to: 0.5; duration: 600; easing.type: Easing.InOutQuad }
                            NumberAnimation { from: 0.5; to: 1; duration: 600; easing.type: Easing.InOutQuad }
                        }
                    }
                }
            }

            // panelRendered: the discs, above the cells so a falling disc passes over them.
            Item {
                objectName: "panelRendered"
                anchors.fill: parent
                z: 1
                Repeater {
                    model: game.board
                    delegate: Image {
                        objectName: "disc-" + column + "-" + row
                        visible: disc >= 0
                        x: cellX + cellSize * 0.06
                        y: discY + cellSize * 0.06
                        width: cellSize * 0.88
                        height: width
                        source: disc < 0 ? "" : "qrc:/ui/connect_four/" + (green ? "disc_win" : "disc_" + disc) + ".svg"
                        sourceSize: Qt.size(192, 192)
                    }
                }
            }

            // The column buttons, one over each column and its arrow.
            Row {
                z: 2
                y: -playground.y
                Repeater {
                    model: 6
                    AbstractButton {
                        objectName: "column-" + index
                        width: playground.width / 6
                        height: playground.height + playground.y
                        background: Rectangle {
                            radius: Theme.radiusS
                            color: "#FFFFFF"
                            opacity: parent.down && game.myTurn ? 0.12 : 0
                        }
                        onClicked: game.tapColumn(index)
                    }
                }
            }
        }
    }

    C4IconButton {
        objectName: "backButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.gapXL
        anchors.horizontalCenter: parent.horizontalCenter
        iconSource: "qrc:/ui/match/back.svg"
        mirrorIcon: Lang.rtl
        onClicked: game.back()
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
