import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Games.QuizWars

// The Quiz Wars playground: four seat plates with the avatars' home places, the question with
// its countdown ring and designer, four option plates with four landing spots each, the avatars
// that fly to the options their players chose, and the back and power-up buttons. Everything
// is drawn on a 360 × 660 canvas scaled to the screen; the controller says where things sit.
Item {
    id: page
    objectName: "QuizWarsPage"

    QuizWarsEventManager {
        id: game
        mirrored: Lang.rtl
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }
    Image {
        anchors.fill: parent
        source: "qrc:/ui/quiz_wars/backdrop.svg"
        sourceSize: Qt.size(360, 660)
        fillMode: Image.PreserveAspectCrop
        opacity: 0.5
    }

    Item {
        id: canvas
        objectName: "Canvas in screen"
        width: 360; height: 660
        readonly property real k: Math.min(page.width / width, page.height / height)
        scale: k
        transformOrigin: Item.TopLeft
        x: (page.width - width * k) / 2
        y: (page.height - height * k) / 2
        // The controller mirrors the drawing itself; items keep the places it gives them.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        readonly property var names: ["Zero", "One", "Two", "Three"]
        readonly property var ordinals: ["One", "Two", "Three", "Four"]

        // Seat plates with each avatar's home place, the name and the score.
        Repeater {
            model: 4
            delegate: AbstractButton {
                id: plate
                required property int index
                readonly property rect area: { game.mirrored; return game.plateRect(index) }
                readonly property point home: { game.mirrored; return game.homePoint(index) }
                readonly property color seatColor: game.seatColor(index)
                objectName: "holderWood" + canvas.names[index]
                x: area.x; y: area.y; width: area.width; height: area.height
                onClicked: game.tapPlate(index)
                background: Rectangle {
                    radius: Theme.radius
                    color: Theme.surfaceRaised
                    border.color: plate.index === game.mySeat ? plate.seatColor : Theme.stroke
                    border.width: plate.index === game.mySeat ? 3 : 2
                }
                contentItem: Item {
                    // The avatar's home: a ring in the seat's colour.
                    Rectangle {
                        objectName: "holderPlayer" + canvas.names[plate.index]
                        width: 56; height: 56; radius: 28
                        x: plate.home.x - plate.area.x - 28
                        y: plate.home.y - plate.area.y - 28
                        color: Theme.night
                        border.color: plate.seatColor
                        border.width: 3
                    }
                    LText {
                        objectName: "playerName" + plate.index
                        x: 2; y: 66; width: plate.width - 4; height: 16
                        text: game.playerNames[plate.index]
                        font.pixelSize: Theme.fontCaption
                        font.bold: true
                    }
                    LText {
                        objectName: "txtScorePlayer" + plate.index
                        x: 2; y: 82; width: plate.width - 4; height: 20
                        text: game.scores[plate.index]
                        font.pixelSize: Theme.fontLabel
                        font.bold: true
                        color: plate.seatColor
                    }
                    // A gloss over the plate's top edge.
                    Rectangle {
                        objectName: "UpperLayer" + plate.index
                        x: 6; y: 3; width: plate.width - 12; height: 4; radius: 2
                        color: "#FFFFFF"; opacity: 0.18
                    }
                }
            }
        }

        // The question, its designer and the countdown ring.
        Rectangle {
            id: questionPanel
            readonly property rect area: game.questionRect()
            x: area.x; y: area.y; width: area.width; height: area.height
            radius: Theme.radiusL
            color: Theme.surface
            border.color: Theme.stroke
            border.width: 2
            LText {
                objectName: "question"
                x: Theme.gapM; y: 28
                width: parent.width - 2 * Theme.gapM
                height: parent.height - 28 - 24
                text: game.question
                wrapMode: Text.WordWrap
                elide: Text.ElideRight
                maximumLineCount: 4
                font.pixelSize: Theme.fontLabel
                font.bold: true
                fontSizeMode: Text.VerticalFit
                minimumPixelSize: Theme.fontBody
            }
            LText {
                objectName: "questionProvider"
                visible: game.questionProviderVisible
                x: Theme.gapM; y: parent.height - 22
                width: parent.width - 2 * Theme.gapM; height: 16
                text: game.questionProvider
                font.pixelSize: Theme.fontCaption
                color: Theme.textMuted
            }
        }
        Item {
            objectName: "timer"
            readonly property point centre: game.timerPoint()
            readonly property real fillAmount: game.timerFill
            width: 48; height: 48
            x: centre.x - 24; y: centre.y - 24
            Rectangle { anchors.fill: parent; radius: 24; color: Theme.night; border.color: Theme.stroke; border.width: 2 }
            Shape {
                anchors.fill: parent
                layer.enabled: true
                layer.samples: 4
                ShapePath {
                    strokeColor: game.timerFill < 0.3 ? Theme.danger : Theme.primary
                    strokeWidth: 5
                    fillColor: "transparent"
                    capStyle: ShapePath.RoundCap
                    PathAngleArc {
                        centerX: 24; centerY: 24; radiusX: 18; radiusY: 18
                        startAngle: -90
                        sweepAngle: 360 * game.timerFill
                    }
                }
            }
            Image {
                anchors.centerIn: parent
                width: 20; height: 20
                source: "qrc:/ui/quiz_wars/question_mark.svg"
                sourceSize: Qt.size(40, 40)
            }
        }

        // The four options, each with its marker, text and four landing spots.
        Repeater {
            model: 4
            delegate: AbstractButton {
                id: option
                required property int index
                readonly property rect area: game.optionRect(index)
                readonly property rect textArea: { game.mirrored; return game.optionTextRect(index) }
                readonly property point marker: { game.mirrored; return game.markerPoint(index) }
                objectName: "Option holder" + index
                x: area.x; y: area.y; width: area.width; height: area.height
                visible: game.optionButtonVisible[index]
                // Without a tap action the plate takes no taps (and says so to automation).
                enabled: game.optionsTappable
                onClicked: game.tapOption(index)
                transform: Scale {
                    id: press
                    origin.x: option.width / 2; origin.y: option.height / 2
                }
                SequentialAnimation {
                    id: pressAnimation
                    NumberAnimation { target: press; properties: "xScale,yScale"; to: 0.94; duration: 70 }
                    NumberAnimation { target: press; properties: "xScale,yScale"; to: 1.0; duration: 110; easing.type: Easing.OutBack }
                }
                Connections {
                    target: game
                    function onOptionPressed(k) { if (k === option.index) pressAnimation.restart() }
                }
                background: Rectangle {
                    objectName: "backgroundBrown" + option.index
                    radius: Theme.radius
                    color: game.backgroundColors[option.index]
                    border.color: Qt.darker(color, 1.5)
                    border.width: 2
                    Behavior on color { ColorAnimation { duration: Theme.quick } }
                    Rectangle {
                        x: 4; y: 3; width: parent.width - 8; height: parent.height / 2 - 3
                        radius: Theme.radius - 2
                        color: "#FFFFFF"; opacity: 0.08
                    }
                }
                contentItem: Item {
                    Rectangle {
                        objectName: "correctOrIncorrectOptions" + canvas.ordinals[option.index]
                        width: 26; height: 26; radius: 13
                        x: option.marker.x - option.area.x - 13
                        y: option.marker.y - option.area.y - 13
                        color: game.markerColors[option.index]
                        border.color: "#FFFFFF"
                        border.width: 2
                        opacity: Qt.colorEqual(color, "transparent") ? 0.35 : 1
                        LText {
                            anchors.centerIn: parent
                            text: Lang.number(option.index + 1)
                            font.bold: true
                            font.pixelSize: Theme.fontBody
                        }
                    }
                    LText {
                        objectName: "TextOptionHolder" + option.index
                        visible: game.optionTextVisible[option.index]
                        x: option.textArea.x - option.area.x; y: option.textArea.y - option.area.y
                        width: option.textArea.width; height: option.textArea.height
                        text: game.optionTexts[option.index]
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        font.pixelSize: Theme.fontLabel
                        font.bold: true
                        fontSizeMode: Text.VerticalFit
                        minimumPixelSize: Theme.fontCaption
                    }
                    Repeater {
                        model: 4
                        delegate: Item {
                            id: spot
                            required property int index
                            readonly property point centre: { game.mirrored; return game.spotPoint(option.index, index) }
                            objectName: "holderOption" + (option.index + 1) + "spot" + index
                            width: 26; height: 26
                            x: centre.x - option.area.x - 13; y: centre.y - option.area.y - 13
                            Rectangle {
                                objectName: "frameOption" + (option.index + 1) + "spot" + spot.index
                                anchors.fill: parent
                                radius: 13
                                color: "#33000000"
                                border.color: game.frameColors[option.index * 4 + spot.index]
                                border.width: 2
                            }
                        }
                    }
                }
            }
        }

        // The avatars, above everything they fly over.
        Repeater {
            model: 4
            delegate: Item {
                id: avatar
                required property int index
                readonly property var place: game.avatars[index]
                objectName: "player" + canvas.names[index]
                z: 10
                width: 52; height: 52
                x: place.x - 26; y: place.y - 26
                scale: place.scale
                Rectangle { anchors.fill: parent; radius: 26; color: game.seatColor(avatar.index) }
                Image {
                    anchors.fill: parent
                    anchors.margins: 3
                    source: game.avatarImages[avatar.index].toString().length > 0 ? game.avatarImages[avatar.index] : "qrc:/ui/match/no_player.svg"
                    sourceSize: Qt.size(104, 104)
                    fillMode: Image.PreserveAspectCrop
                }
            }
        }

        AbstractButton {
            objectName: "backButton"
            readonly property point centre: { game.mirrored; return game.backPoint() }
            width: 52; height: 52
            x: centre.x - 26; y: centre.y - 26
            onClicked: game.back()
            background: Rectangle { radius: 26; color: parent.down ? Theme.surface : Theme.surfaceRaised; border.color: Theme.stroke; border.width: 2 }
            contentItem: Image { source: "qrc:/ui/match/back.svg"; sourceSize: Qt.size(96, 96); mirror: Lang.rtl }
        }
        AbstractButton {
            id: powerUp
            objectName: "powerUpRemoveOptionButton"
            readonly property point centre: { game.mirrored; return game.powerUpPoint() }
            width: 150; height: 52
            x: centre.x - width / 2; y: centre.y - 26
            onClicked: game.powerUpRemoveOptions()
            background: Rectangle { radius: 26; color: powerUp.down ? Theme.primaryDark : Theme.primary }
            contentItem: Row {
                spacing: Theme.gap
                layoutDirection: Lang.rtl ? Qt.RightToLeft : Qt.LeftToRight
                Image { anchors.verticalCenter: parent.verticalCenter; width: 30; height: 30; source: "qrc:/ui/quiz_wars/remove_two.svg"; sourceSize: Qt.size(60, 60) }
                LText {
                    anchors.verticalCenter: parent.verticalCenter
                    width: powerUp.width - 30 - 22 - 2 * Theme.gap - 2 * Theme.gapS
                    text: Lang.text("RemoveTwoOptions")
                    color: Theme.textDark
                    font.bold: true
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Theme.fontCaption
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    Image { anchors.horizontalCenter: parent.horizontalCenter; width: 16; height: 16; source: "qrc:/ui/match/coin.svg"; sourceSize: Qt.size(32, 32) }
                    LText { anchors.horizontalCenter: parent.horizontalCenter; text: game.powerUpPriceText; color: Theme.textDark; font.pixelSize: Theme.fontCaption; font.bold: true }
                }
            }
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

    PlayerCardView { card: game.card }
}
