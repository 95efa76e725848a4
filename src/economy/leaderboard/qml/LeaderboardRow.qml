import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Lumeno.Shell

// One row: rank, trophy, gamer tag and score on a dark or light stripe (gold for the player's
// own row), or the separator before the player's own standing.
AbstractButton {
    id: row
    signal tapped()
    objectName: rowName
    height: isItem ? 52 : 34
    enabled: clickable
    onClicked: row.tapped()

    background: Item {
        objectName: "Background"
        Image {
            anchors.fill: parent
            visible: backgroundPicture.length > 0
            source: backgroundPicture === "dark" ? "qrc:/ui/economy/row_dark.svg" : "qrc:/ui/economy/row_light.svg"
            sourceSize: Qt.size(width, height)
        }
        Rectangle {
            // The own row's gold tint over its stripe.
            anchors.fill: parent
            radius: Theme.radiusS
            visible: backgroundPicture === "own"
            color: backgroundColor
            opacity: 0.9
        }
    }

    contentItem: Item {
        Item {
            objectName: "Item"
            anchors.fill: parent
            visible: isItem
            readonly property bool own: backgroundPicture === "own"

            LText {
                objectName: "Rank"
                id: rankText
                anchors.left: parent.left
                anchors.leftMargin: Theme.gapM
                anchors.verticalCenter: parent.verticalCenter
                width: 44
                horizontalAlignment: Text.AlignLeft
                // Laid out left to right in every language: in a right-to-left line the dash
                // after the rank would stand before it and read as a minus sign.
                text: "\u200E" + rank
                font.bold: true
                color: parent.own ? Theme.textDark : Theme.text
            }
            Shape {
                objectName: "Trophy"
                id: trophy
                anchors.left: rankText.right
                anchors.verticalCenter: parent.verticalCenter
                width: 26; height: 26
                ShapePath {
                    fillColor: trophyColor
                    strokeColor: Qt.darker(trophyColor, 1.5)
                    strokeWidth: 1.2
                    // Cup, stem and foot on a 26 × 26 grid.
                    startX: 6; startY: 3
                    PathLine { x: 20; y: 3 }
                    PathLine { x: 20; y: 9 }
                    PathQuad { x: 14.5; y: 16; controlX: 20; controlY: 15 }
                    PathLine { x: 14.5; y: 19 }
                    PathLine { x: 18; y: 19 }
                    PathLine { x: 18; y: 23 }
                    PathLine { x: 8; y: 23 }
                    PathLine { x: 8; y: 19 }
                    PathLine { x: 11.5; y: 19 }
                    PathLine { x: 11.5; y: 16 }
                    PathQuad { x: 6; y: 9; controlX: 6; controlY: 15 }
                    PathLine { x: 6; y: 3 }
                }
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: Qt.darker(trophyColor, 1.3)
                    strokeWidth: 2
                    startX: 6; startY: 5
                    PathQuad { x: 6; y: 12; controlX: 1; controlY: 6 }
                }
                ShapePath {
                    fillColor: "transparent"
                    strokeColor: Qt.darker(trophyColor, 1.3)
                    strokeWidth: 2
                    startX: 20; startY: 5
                    PathQuad { x: 20; y: 12; controlX: 25; controlY: 6 }
                }
            }
            LText {
                objectName: "GamerTag"
                anchors.left: trophy.right
                anchors.leftMargin: Theme.gapM
                anchors.right: scoreText.left
                anchors.rightMargin: Theme.gapS
                anchors.verticalCenter: parent.verticalCenter
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                text: gamerTag
                font.pixelSize: Theme.fontLabel
                color: parent.own ? Theme.textDark : Theme.text
            }
            Row {
                id: scoreText
                anchors.right: parent.right
                anchors.rightMargin: Theme.gapM
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.gap
                Image { source: "qrc:/lumeno/art/star.svg"; sourceSize: Qt.size(36, 36); width: 18; height: 18; anchors.verticalCenter: parent.verticalCenter }
                LText {
                    objectName: "Score"
                    text: score
                    font.bold: true
                    color: parent.parent.own ? Theme.textDark : Theme.primary
                }
            }
        }
        Item {
            objectName: "Separator"
            anchors.fill: parent
            visible: !isItem
            Rectangle { anchors.verticalCenter: parent.verticalCenter; x: Theme.gapL; width: parent.width / 2 - separatorLabel.width / 2 - 2 * Theme.gapL; height: 1; color: Theme.stroke }
            LText {
                objectName: "SeparatorText"
                id: separatorLabel
                anchors.centerIn: parent
                text: separatorText
                color: Theme.textMuted
                font.pixelSize: Theme.fontCaption
            }
            Rectangle { anchors.verticalCenter: parent.verticalCenter; anchors.right: parent.right; anchors.rightMargin: Theme.gapL; width: parent.width / 2 - separatorLabel.width / 2 - 2 * Theme.gapL; height: 1; color: Theme.stroke }
        }
    }
}
