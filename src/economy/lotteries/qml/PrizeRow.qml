import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell

// One prize with its winner; the player's own prize has the claim button.
Item {
    id: row
    objectName: rowName
    property string claimCaption
    signal claimed()
    height: 44

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusS
        color: winnerTemplate ? "#5A4A12" : Theme.surfaceRaised
        border.color: winnerTemplate ? Theme.primary : "transparent"
        border.width: 2

        Item {
            anchors.fill: parent
            Image {
                id: gift
                anchors.left: parent.left
                anchors.leftMargin: Theme.gapS
                anchors.verticalCenter: parent.verticalCenter
                source: "qrc:/ui/economy/lotteries/prize.svg"
                sourceSize: Qt.size(56, 56)
                width: 28; height: 28
            }
            LText {
                objectName: "Title"
                anchors.left: gift.right
                anchors.leftMargin: Theme.gapS
                anchors.right: winnerText.left
                anchors.rightMargin: Theme.gapS
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignLeft
                text: title
                font.bold: true
            }
            LText {
                id: winnerText
                objectName: "Winner"
                anchors.right: claim.visible ? claim.left : parent.right
                anchors.rightMargin: Theme.gapS
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, row.width * 0.35)
                text: winner
                color: Theme.textMuted
            }
            AbstractButton {
                id: claim
                objectName: "Button Claim"
                visible: winnerTemplate
                anchors.right: parent.right
                anchors.rightMargin: Theme.gap
                anchors.verticalCenter: parent.verticalCenter
                width: claimLabel.implicitWidth + 2 * Theme.gapS
                height: 32
                onClicked: row.claimed()
                background: Rectangle { radius: 16; color: Theme.primary }
                contentItem: LText {
                    id: claimLabel
                    text: row.claimCaption
                    color: Theme.textDark
                    font.pixelSize: Theme.fontCaption
                    font.bold: true
                }
            }
        }
    }
}
