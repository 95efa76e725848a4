import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match

// The lobby: one cell per seat, the lobby's name, the loading bar, the status line, and the
// result dialog after a match.
Item {
    id: page
    objectName: "MatchMakingPage"

    MatchMaking { id: lobby }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    Item {
        id: header
        width: parent.width
        height: Theme.headerHeight
        AbstractButton {
            id: backButton
            objectName: "backButton"
            anchors.left: parent.left
            anchors.leftMargin: Theme.gapL
            anchors.verticalCenter: parent.verticalCenter
            width: 40; height: 40
            onClicked: lobby.back()
            contentItem: Image {
                source: "qrc:/ui/match/back.svg"
                sourceSize: Qt.size(80, 80)
                mirror: Lang.rtl
            }
        }
        LText {
            objectName: "lobbyName"
            anchors.centerIn: parent
            width: parent.width - 120
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: lobby.lobbyName
            font.pixelSize: Theme.fontTitle
            font.bold: true
        }
    }

    GridView {
        id: grid
        objectName: "GridList"
        readonly property int columnCount: lobby.columns > 0 ? lobby.columns : 2
        anchors.top: header.bottom
        anchors.topMargin: Theme.gapXL
        anchors.bottom: bar.top
        anchors.bottomMargin: Theme.gapL
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapL
        cellWidth: width / columnCount
        cellHeight: Math.min(cellWidth, 190) + 10
        interactive: contentHeight > height
        model: lobby.seats
        delegate: Item {
            width: grid.cellWidth
            height: grid.cellHeight
            AbstractButton {
                objectName: seatName
                anchors.fill: parent
                anchors.margins: Theme.gapS
                enabled: clickable
                onClicked: lobby.tapSeat(index)
                background: Rectangle {
                    radius: Theme.radius
                    color: occupied ? Theme.surfaceRaised : Theme.surface
                    border.color: occupied ? Theme.primary : Theme.stroke
                    border.width: 2
                }
                contentItem: Column {
                    spacing: Theme.gapS
                    topPadding: Theme.gapM
                    Item {
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: Math.min(parent.width - 2 * Theme.gapM, parent.parent.height - 60)
                        height: width
                        Image {
                            id: avatarImage
                            anchors.fill: parent
                            anchors.margins: 4
                            source: avatar.toString().length > 0 ? avatar : "qrc:/ui/match/no_player.svg"
                            sourceSize: Qt.size(200, 200)
                            fillMode: Image.PreserveAspectCrop
                        }
                        Image {
                            anchors.fill: parent
                            source: "qrc:/ui/match/seat_frame.svg"
                            sourceSize: Qt.size(200, 200)
                            visible: occupied
                        }
                    }
                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        LText {
                            objectName: "status"
                            textFormat: Text.PlainText
                            text: status
                            font.bold: occupied
                            color: occupied ? Theme.text : Theme.textMuted
                        }
                        LText {
                            width: 18
                            horizontalAlignment: Text.AlignLeft // the dots follow the word
                            text: dots
                            color: Theme.textMuted
                        }
                    }
                }
            }
        }
    }

    Column {
        id: bar
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.gapXL
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapXL
        spacing: Theme.gapS
        LText {
            objectName: "statusLine"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            text: lobby.status.length > 0 ? lobby.status + lobby.statusDots : ""
            color: Theme.textMuted
        }
        Rectangle {
            objectName: "slider"
            width: parent.width
            height: 14
            radius: 7
            color: Theme.night
            border.color: Theme.stroke
            Rectangle {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.margins: 2
                width: (parent.width - 4) * lobby.fill
                radius: 5
                color: Theme.primary
                LayoutMirroring.enabled: Lang.rtl
            }
        }
    }

    ResultDialog {
        anchors.fill: parent
        lobby: lobby
    }

    PlayerCardView {
        card: lobby.card
    }
}
