import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell

// One lottery the player took part in: title and draw date, tickets and participants, and the
// button to its prizes (running) or winners (drawn); a gold frame when the player won.
AbstractButton {
    id: row
    signal tapped()
    objectName: rowName
    height: 84
    onClicked: row.tapped()

    background: Image {
        objectName: "frameBackground"
        source: frameBackground
        sourceSize: Qt.size(width * 2, height * 2)
    }

    contentItem: Item {
        Column {
            anchors.left: parent.left
            anchors.leftMargin: Theme.gapM
            anchors.right: button.left
            anchors.rightMargin: Theme.gapS
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            LText {
                objectName: "title"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: title
                font.bold: true
                font.pixelSize: Theme.fontLabel
            }
            LText {
                objectName: "date"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: date
                color: Theme.textMuted
                font.pixelSize: Theme.fontCaption
            }
            Row {
                spacing: Theme.gapM
                LText { objectName: "ticketsCount"; text: ticketsCount; font.pixelSize: Theme.fontCaption }
                LText { objectName: "participantCount"; text: participantCount; font.pixelSize: Theme.fontCaption }
            }
        }
        Item {
            id: button
            anchors.right: parent.right
            anchors.rightMargin: Theme.gapM
            anchors.verticalCenter: parent.verticalCenter
            width: 84; height: 36
            Image {
                objectName: "buttonImage"
                anchors.fill: parent
                source: buttonImage
                sourceSize: Qt.size(168, 72)
            }
            LText {
                objectName: "buttonText"
                anchors.fill: parent
                text: buttonText
                color: Theme.textDark
                font.bold: true
                font.pixelSize: Theme.fontCaption
            }
        }
    }
}
