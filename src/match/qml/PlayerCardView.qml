import QtQuick
import Lumeno.Shell
import Lumeno.Match

// The small player card: gamer tag, level, score and bio of the tapped seat, and a close button.
Rectangle {
    id: root
    property var card
    objectName: "PlayerCard"
    anchors.fill: parent
    color: Theme.scrim
    visible: card && card.visible
    MouseArea { anchors.fill: parent; onClicked: root.card.close() }

    Rectangle {
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.gapXL
        height: column.implicitHeight + 2 * Theme.gapXL
        radius: Theme.radiusL
        color: Theme.surface
        border.color: Theme.stroke
        border.width: 2
        MouseArea { anchors.fill: parent }
        Column {
            id: column
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.gapXL
            spacing: Theme.gapM
            LText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                textFormat: Text.PlainText
                text: root.card ? (root.card.loading ? "…" : root.card.gamerTag) : ""
                font.pixelSize: Theme.fontTitle
                font.bold: true
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.gapXL
                LText { text: Lang.text("Level") + " " + Lang.number(root.card ? root.card.level : 0); color: Theme.textMuted }
                LText { text: Lang.text("Score") + " " + Lang.number(root.card ? root.card.score : 0); color: Theme.textMuted }
            }
            LText {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                textFormat: Text.PlainText
                text: root.card ? root.card.bio : ""
                visible: text.length > 0
            }
            LButton {
                objectName: "CloseCard"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Lang.text("Ok")
                kind: "secondary"
                onClicked: root.card.close()
            }
        }
    }
}
