import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The prizes of one lottery: a spinner until the list arrives, then one row per prize.
DialogFrame {
    id: view
    objectName: "DialogPrizes"

    readonly property QtObject dialog: DialogKit.prizes

    shown: dialog.showing
    closeVisible: true
    onClosePressed: dialog.pressClose()

    DialogTitle {
        objectName: "Dialog Title"
        clearCorner: true
        text: view.dialog.title
    }

    Item {
        objectName: "Loading"
        width: parent.width
        height: 72
        visible: view.dialog.loadingVisible
        ProgressSpinner {
            anchors.centerIn: parent
            running: parent.visible && view.shown
        }
    }

    ListView {
        objectName: "Prizes List"
        width: parent.width
        height: Math.min(contentHeight, 300)
        visible: !view.dialog.loadingVisible
        clip: true
        spacing: Theme.gapS
        model: view.dialog.prizes
        delegate: Rectangle {
            id: row
            required property var modelData
            required property int index
            width: ListView.view.width
            height: Math.max(56, prizeText.implicitHeight + 2 * Theme.gapM)
            radius: Theme.radius
            color: row.modelData.mine === true ? "#5A4A12" : Theme.surfaceRaised
            border.color: row.modelData.mine === true ? Theme.primary : "transparent"
            border.width: 2

            Rectangle {
                id: rank
                anchors.left: parent.left
                anchors.leftMargin: Theme.gapM
                anchors.verticalCenter: parent.verticalCenter
                width: 32
                height: 32
                radius: 16
                color: row.index === 0 ? Theme.star : row.index === 1 ? "#D8DCEB" : row.index === 2 ? Theme.cup : Theme.stroke
                LText {
                    anchors.centerIn: parent
                    text: Lang.number(row.index + 1)
                    color: Theme.textDark
                    font.bold: true
                }
            }
            // The player's own prize: claimed through support.
            Rectangle {
                id: claim
                objectName: "Button Claim"
                visible: row.modelData.mine === true
                anchors.right: parent.right
                anchors.rightMargin: Theme.gapM
                anchors.verticalCenter: parent.verticalCenter
                width: claimLabel.implicitWidth + 2 * Theme.gapM
                height: 32
                radius: 16
                color: claimArea.pressed ? Theme.primaryDark : Theme.primary
                LText {
                    id: claimLabel
                    anchors.centerIn: parent
                    text: view.dialog.claimCaption
                    color: Theme.textDark
                    font.pixelSize: Theme.fontCaption
                    font.bold: true
                }
                MouseArea {
                    id: claimArea
                    anchors.fill: parent
                    onClicked: view.dialog.pressClaim(row.index)
                }
            }
            Column {
                id: prizeText
                anchors.left: rank.right
                anchors.right: claim.visible ? claim.left : parent.right
                anchors.leftMargin: Theme.gapM
                anchors.rightMargin: Theme.gapM
                anchors.verticalCenter: parent.verticalCenter
                LText {
                    width: parent.width
                    text: row.modelData.name
                    horizontalAlignment: Text.AlignLeft
                    font.bold: true
                }
                LText {
                    objectName: "Winner"
                    width: parent.width
                    text: row.modelData.winner
                    horizontalAlignment: Text.AlignLeft
                    color: Theme.primary
                    font.pixelSize: Theme.fontCaption
                }
                LText {
                    width: parent.width
                    text: row.modelData.description
                    visible: text.length > 0
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.WordWrap
                    elide: Text.ElideNone
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontCaption
                }
            }
        }
    }
}
