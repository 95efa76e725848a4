import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Economy

// The running lottery: title, countdown, the scrolling line, the player's tickets and the prizes
// with their winners.
Rectangle {
    id: card
    objectName: "RunningLottery"
    property var panel

    height: content.implicitHeight + 2 * Theme.gapM
    radius: Theme.radius
    color: Theme.surface
    border.color: Theme.stroke
    border.width: 2

    Column {
        id: content
        x: Theme.gapM
        y: Theme.gapM
        width: parent.width - 2 * Theme.gapM
        spacing: Theme.gapS

        Row {
            width: parent.width
            spacing: Theme.gapS
            Image {
                source: "qrc:/ui/economy/lotteries/lotteryTicket.svg"
                sourceSize: Qt.size(96, 96)
                width: 48; height: 48
            }
            Column {
                width: parent.width - 56
                anchors.verticalCenter: parent.verticalCenter
                LText {
                    objectName: "LotteryTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.panel.title.length > 0 ? card.panel.title : Lang.text("Lottery")
                    font.pixelSize: Theme.fontTitle
                    font.bold: true
                }
                LText {
                    objectName: "Countdown"
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    text: card.panel.countdown
                    font.pixelSize: Theme.fontHeadline
                    font.bold: true
                    color: Theme.primary
                }
            }
        }

        Item {
            objectName: "MarqueeBox"
            width: parent.width
            height: 26
            clip: true
            visible: marqueeText.text.length > 0
            Rectangle { anchors.fill: parent; radius: 13; color: Theme.night; opacity: 0.6 }
            LText {
                id: marqueeText
                objectName: "Marquee"
                anchors.verticalCenter: parent.verticalCenter
                text: card.panel.marquee
                font.pixelSize: Theme.fontCaption
                color: Theme.textMuted
                horizontalAlignment: card.panel.rightToLeft ? Text.AlignRight : Text.AlignLeft
                // The movement is cosmetic: right to left in Persian, left to right otherwise.
                NumberAnimation on x {
                    running: marqueeText.text.length > 0
                    loops: Animation.Infinite
                    duration: 14000
                    from: card.panel.rightToLeft ? marqueeText.parent.width : -marqueeText.implicitWidth
                    to: card.panel.rightToLeft ? -marqueeText.implicitWidth : marqueeText.parent.width
                }
            }
        }

        Row {
            spacing: Theme.gapS
            LText { text: Lang.text("Tickets"); color: Theme.textMuted; font.pixelSize: Theme.fontBody }
            LText {
                objectName: "TicketsCount"
                text: card.panel.ticketsText.length > 0 ? card.panel.ticketsText : Lang.number(0)
                font.bold: true
                color: Theme.accent
            }
        }

        LText {
            objectName: "WinnersCaption"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: card.panel.winnersCaption
            font.pixelSize: Theme.fontLabel
            font.bold: true
        }

        Column {
            objectName: "Prize Rows"
            width: parent.width
            spacing: Theme.gap
            Repeater {
                model: card.panel.prizes
                delegate: PrizeRow {
                    width: parent.width
                    claimCaption: card.panel.prizes.claimCaption
                    onClaimed: card.panel.prizes.claim(index)
                }
            }
        }

        BusyIndicatorRing {
            objectName: "PanelLoading"
            anchors.horizontalCenter: parent.horizontalCenter
            visible: card.panel.loading
        }
    }
}
