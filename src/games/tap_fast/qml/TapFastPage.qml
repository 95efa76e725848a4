import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Games.TapFast

// The Tap Fast playground: back and hint buttons, the rule, the leader's bar and the player's
// own bar, and the board of tiles in five columns.
Item {
    id: page
    objectName: "TapFastPage"
    LayoutMirroring.enabled: Lang.rtl
    LayoutMirroring.childrenInherit: true

    TapFastPlayground { id: game }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    Item {
        id: topBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.gapL
        height: 56

        AbstractButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 52; height: 52
            background: Rectangle { radius: width / 2; color: backButton.down ? Theme.surface : Theme.surfaceRaised; border.color: Theme.stroke; border.width: 2 }
            contentItem: Image { source: "qrc:/ui/match/back.svg"; sourceSize: Qt.size(96, 96); mirror: Lang.rtl }
            onClicked: game.back()
        }

        LText {
            objectName: "hintText"
            anchors.left: backButton.right
            anchors.right: hintButton.left
            anchors.margins: Theme.gapS
            anchors.verticalCenter: parent.verticalCenter
            text: game.hintText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            font.pixelSize: Theme.fontLabel
            font.bold: true
        }

        AbstractButton {
            id: hintButton
            objectName: "pricePowerHint"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: 96; height: 52
            enabled: game.hintAvailable
            background: Rectangle {
                radius: height / 2
                color: hintButton.down ? Theme.primaryDark : Theme.primary
                opacity: hintButton.enabled ? 1 : 0.45
            }
            // The first child greys out once the hint is used.
            contentItem: Item {
                Row {
                    id: hintFace
                    anchors.centerIn: parent
                    spacing: Theme.gap
                    opacity: game.hintAvailable ? 1 : 0.3
                    Image { source: "qrc:/ui/tap_fast/hint.svg"; sourceSize: Qt.size(64, 64); width: 28; height: 28; anchors.verticalCenter: parent.verticalCenter }
                    Image { source: "qrc:/ui/match/coin.svg"; sourceSize: Qt.size(48, 48); width: 16; height: 16; anchors.verticalCenter: parent.verticalCenter }
                    LText { text: Lang.number(game.pricePowerUpHint); color: Theme.textDark; font.bold: true; font.pixelSize: Theme.fontLabel; anchors.verticalCenter: parent.verticalCenter }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: height / 2
                    visible: !game.hintAvailable
                    color: Qt.rgba(0.49, 0.49, 0.49, 0.3)
                }
            }
            onClicked: game.hintPowerUp()
        }
    }

    LText {
        id: rule
        objectName: "gameRule"
        anchors.top: topBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.gapL
        visible: text.length > 0
        height: visible ? implicitHeight : 0
        wrapMode: Text.WordWrap
        textFormat: Text.PlainText
        text: game.gameRule
        color: Theme.textMuted
    }

    Rectangle {
        id: bars
        anchors.top: rule.bottom
        anchors.topMargin: Theme.gapS
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: Theme.gapL
        anchors.rightMargin: Theme.gapL
        height: column.implicitHeight + 2 * Theme.gapM
        radius: Theme.radius
        color: Theme.surface
        border.color: Theme.stroke
        Column {
            id: column
            anchors.fill: parent
            anchors.margins: Theme.gapM
            spacing: Theme.gapS
            ProgressRow {
                width: parent.width
                icon: "qrc:/ui/tap_fast/crown.svg"
                label: Lang.text("TapFastLeader")
                name: game.textPlayerName1
                nameObject: "textPlayerName1"
                barObject: "mvpProgress"
                value: game.mvpProgress
                fill: Theme.primary
            }
            ProgressRow {
                width: parent.width
                icon: "qrc:/ui/tap_fast/me.svg"
                label: Lang.text("TapFastYou")
                name: game.textPlayerName2
                nameObject: "textPlayerName2"
                barObject: "myProgress"
                value: game.myProgress
                fill: Theme.accent
            }
        }
    }

    // The tiles, five to a row, as large as the screen allows.
    Item {
        id: playground
        objectName: "playground"
        anchors.top: bars.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.gapL
        readonly property int columns: 5
        readonly property int rows: Math.max(1, Math.ceil(game.tileCount / columns))
        readonly property real cell: Math.min((width - (columns - 1) * Theme.gapS) / columns,
                                              (height - (rows - 1) * Theme.gapS) / rows)
        Grid {
            anchors.centerIn: parent
            columns: playground.columns
            spacing: Theme.gapS
            Repeater {
                model: game.tiles
                delegate: TapFastButton {
                    objectName: tileName
                    width: playground.cell
                    height: playground.cell
                    number: model.number
                    picture: model.picture
                    pressedLook: model.pressed
                    onTapped: game.tapTile(index)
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
}
