import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Games.WordEater

// The Word Eater page: the game's title, its picture and "coming soon", and the way back.
Item {
    id: page
    objectName: "WordEaterPage"

    WordEaterPlayground { id: game }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.gapXL
        spacing: Theme.gapL
        Image {
            objectName: "wordEaterArt"
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(220, parent.width); height: width
            source: "qrc:/ui/word_eater/word_eater.svg"
            sourceSize: Qt.size(440, 440)
            SequentialAnimation on scale {
                loops: Animation.Infinite
                NumberAnimation { from: 1.0; to: 1.05; duration: 900; easing.type: Easing.InOutSine }
                NumberAnimation { from: 1.05; to: 1.0; duration: 900; easing.type: Easing.InOutSine }
            }
        }
        LText {
            objectName: "wordEaterTitle"
            width: parent.width
            text: game.title
            font.pixelSize: Theme.fontDisplay
            font.bold: true
            color: Theme.primary
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: comingSoon.implicitWidth + 2 * Theme.gapXL
            height: Theme.buttonHeight
            radius: height / 2
            color: Theme.surfaceRaised
            border.color: Theme.stroke
            border.width: 2
            LText {
                id: comingSoon
                objectName: "comingSoon"
                anchors.centerIn: parent
                text: game.comingSoon
                font.pixelSize: Theme.fontTitle
                font.bold: true
            }
        }
    }

    AbstractButton {
        objectName: "backButton"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.gapXL
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56; height: 56
        onClicked: game.back()
        background: Rectangle { radius: 28; color: parent.down ? Theme.surface : Theme.surfaceRaised; border.color: Theme.stroke; border.width: 2 }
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
