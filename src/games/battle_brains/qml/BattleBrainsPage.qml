import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Games.BattleBrains

// The Battle Brains playground: four lanes of water with the characters, their finish stones,
// stars and rescue tubes; the question and its two answers below; the back and tube buttons.
Item {
    id: page
    objectName: "BattleBrainsPage"

    BattleBrains { id: game }

    readonly property var laneNames: ["one", "two", "three", "four"]
    readonly property var characterNames: ["One", "Two", "Three", "Four"]

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    // The back button, the game's name and the tube.
    Item {
        id: header
        x: Theme.gapM
        y: Theme.gapM
        width: parent.width - 2 * Theme.gapM
        height: 52
        LayoutMirroring.enabled: Lang.rtl
        LayoutMirroring.childrenInherit: true
        RoundButton {
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "qrc:/ui/match/back.svg"
            mirrorIcon: Lang.rtl
            onClicked: game.back()
        }
        LText {
            anchors.centerIn: parent
            text: Lang.text("BattleBrains")
            font.pixelSize: Theme.fontTitle
            font.bold: true
        }
        RoundButton {
            id: tubeButton
            objectName: "powerUpTube"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconSource: "qrc:/ui/battle_brains/tube.svg"
            onClicked: game.tapTube()
            // The price, on a coin.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.bottom
                anchors.topMargin: -10
                width: priceRow.implicitWidth + 10
                height: 20
                radius: 10
                color: Theme.night
                border.color: Theme.coin
                border.width: 1.5
                Row {
                    id: priceRow
                    anchors.centerIn: parent
                    spacing: 3
                    Rectangle { width: 10; height: 10; radius: 5; color: Theme.coin; anchors.verticalCenter: parent.verticalCenter }
                    LText { text: game.tubePriceText; font.pixelSize: Theme.fontCaption; font.bold: true; color: Theme.coin }
                }
            }
        }
    }

    // The race. Lanes run from the start on the left to the stone on the right, mirrored for
    // right-to-left readers; the names stay readable above the water.
    Column {
        id: track
        x: Theme.gapM
        anchors.top: header.bottom
        anchors.topMargin: Theme.gapL
        width: parent.width - 2 * Theme.gapM
        spacing: 6
        Repeater {
            model: 4
            delegate: Item {
                id: lane
                readonly property bool mine: index === game.mySeat
                width: track.width
                height: 70
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radiusS
                    color: Theme.night
                    border.color: lane.mine ? Theme.primary : Theme.stroke
                    border.width: lane.mine ? 2 : 1
                }
                // The name, and for the local player a "You" badge after it, over the race on a
                // plate of its own: the characters run past it and never hide it.
                Rectangle {
                    z: 2
                    x: nameRow.x + nameRow.childrenRect.x - 4
                    y: nameRow.y - 1
                    width: nameRow.childrenRect.width + 8
                    height: nameRow.childrenRect.height + 2
                    radius: height / 2
                    color: Theme.night
                    opacity: 0.85
                }
                Row {
                    id: nameRow
                    z: 3
                    anchors.top: parent.top
                    anchors.topMargin: 5
                    anchors.left: parent.left
                    anchors.leftMargin: 54
                    anchors.right: parent.right
                    anchors.rightMargin: 54
                    LayoutMirroring.enabled: Lang.rtl
                    spacing: Theme.gap
                    LText {
                        id: name
                        objectName: "text name player " + page.laneNames[index]
                        width: Math.min(implicitWidth, parent.width - (you.visible ? you.width + parent.spacing : 0))
                        font.pixelSize: Theme.fontCaption
                        font.bold: lane.mine
                        color: lane.mine ? Theme.primary : Theme.textMuted
                        text: game.names[index]
                    }
                    Rectangle {
                        id: you
                        visible: lane.mine
                        anchors.verticalCenter: name.verticalCenter
                        width: youText.implicitWidth + 10
                        height: 16
                        radius: 8
                        color: Theme.primary
                        LText {
                            id: youText
                            anchors.centerIn: parent
                            text: Lang.text("You")
                            font.pixelSize: 10
                            font.bold: true
                            color: Theme.textDark
                        }
                    }
                }
                Item {
                    id: waterway
                    anchors.fill: parent
                    anchors.margins: 2
                    clip: true
                    transform: Scale { xScale: Lang.rtl ? -1 : 1; origin.x: waterway.width / 2 }
                    // The water, with its shimmer.
                    Rectangle {
                        id: water
                        x: 0
                        y: 36
                        width: parent.width
                        height: parent.height - y
                        gradient: Gradient {
                            GradientStop { position: 0; color: "#3FC6E8" }
                            GradientStop { position: 1; color: "#1D5FB8" }
                        }
                    }
                    Image {
                        x: 0
                        y: water.y - 4
                        width: parent.width
                        height: 12
                        fillMode: Image.TileHorizontally
                        source: "qrc:/ui/battle_brains/wave.svg"
                        sourceSize: Qt.size(48, 12)
                    }
                    Image {
                        id: dock
                        x: 0
                        y: water.y - 6
                        width: 46
                        height: 16
                        source: "qrc:/ui/battle_brains/dock.svg"
                        sourceSize: Qt.size(92, 32)
                    }
                    Image {
                        id: stone
                        objectName: "stone " + page.laneNames[index]
                        x: parent.width - width - 28
                        y: water.y - 16
                        width: 40
                        height: 30
                        source: "qrc:/ui/battle_brains/stone.svg"
                        sourceSize: Qt.size(80, 60)
                    }
                    Image {
                        objectName: "star " + page.laneNames[index]
                        x: parent.width - width - 4
                        y: 6
                        width: 22
                        height: 22
                        source: game.starLit[index] ? "qrc:/ui/battle_brains/star_on.svg" : "qrc:/ui/battle_brains/star_off.svg"
                        sourceSize: Qt.size(44, 44)
                    }
                    Item {
                        id: character
                        objectName: "holder Character " + page.characterNames[index]
                        readonly property real size: 46
                        width: size
                        height: size
                        x: game.characterX[index]
                        y: game.characterY[index]
                        // The first child fades while the character sinks and comes back.
                        Image {
                            anchors.fill: parent
                            opacity: game.characterOpacity[index]
                            source: "qrc:/ui/battle_brains/character_" + index + ".svg"
                            sourceSize: Qt.size(80, 80)
                        }
                        Image {
                            objectName: "rescueTube " + page.laneNames[index]
                            visible: game.tubeVisible[index]
                            anchors.horizontalCenter: parent.horizontalCenter
                            y: parent.height - height * 0.75
                            width: parent.width * 1.25
                            height: width * 0.5
                            source: "qrc:/ui/battle_brains/tube_side.svg"
                            sourceSize: Qt.size(100, 50)
                        }
                    }
                    function place() {
                        game.setLaneGeometry(index, dock.x + 2, water.y - character.size + 10,
                            stone.x - character.size * 0.55, character.size)
                    }
                    onWidthChanged: place()
                    Component.onCompleted: place()
                }
            }
        }
    }

    // The question.
    Rectangle {
        id: card
        anchors.top: track.bottom
        anchors.topMargin: Theme.gapL
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapM
        height: 96
        radius: Theme.radiusL
        color: Theme.surface
        border.color: Theme.stroke
        border.width: 2
        Image {
            anchors.left: parent.left
            anchors.leftMargin: Theme.gapM
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            opacity: 0.9
            source: "qrc:/ui/battle_brains/brain.svg"
            sourceSize: Qt.size(80, 80)
        }
        LText {
            objectName: "txtQuestionBB"
            anchors.centerIn: parent
            width: parent.width - 110
            text: game.questionText
            font.pixelSize: Theme.fontDisplay
            font.bold: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Theme.fontTitle
        }
    }

    // The two answers: the left and the right option keep their sides in every language.
    Row {
        id: answers
        anchors.top: card.bottom
        anchors.topMargin: Theme.gapL
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: Theme.gapM
        LayoutMirroring.enabled: false
        AnswerButton {
            objectName: "LeftButtonBB"
            textName: "LeftTextBB"
            width: (card.width - Theme.gapM) / 2
            text: game.leftText
            flash: game.leftFlash
            enabled: game.answerable
            onClicked: game.tapLeft()
        }
        AnswerButton {
            objectName: "RightButtonBB"
            textName: "RightTextBB"
            width: (card.width - Theme.gapM) / 2
            text: game.rightText
            flash: game.rightFlash
            enabled: game.answerable
            onClicked: game.tapRight()
        }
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
