import QtQuick
import Lumeno.Shell
import Lumeno.Games.TapFast

// One progress bar with its badge, label and the player's name.
Item {
    id: row
    property string icon
    property string label
    property string name
    property string nameObject
    property string barObject
    property real value: 0
    property color fill: Theme.accent
    implicitHeight: 52

    Image {
        id: badge
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 36; height: 36
        source: row.icon
        sourceSize: Qt.size(72, 72)
    }
    LText {
        id: caption
        anchors.left: badge.right
        anchors.leftMargin: Theme.gapS
        anchors.top: parent.top
        anchors.topMargin: 2
        text: row.label
        font.pixelSize: Theme.fontCaption
        color: Theme.textMuted
    }
    LText {
        objectName: row.nameObject
        anchors.left: caption.right
        anchors.leftMargin: Theme.gapS
        anchors.right: percent.left
        anchors.rightMargin: Theme.gapS
        anchors.verticalCenter: caption.verticalCenter
        horizontalAlignment: Text.AlignLeft
        textFormat: Text.PlainText
        text: row.name
        font.bold: true
    }
    LText {
        id: percent
        objectName: row.barObject + "Text"
        anchors.right: parent.right
        anchors.verticalCenter: caption.verticalCenter
        text: Lang.number(Math.round(row.value * 100)) + (Lang.rtl ? "٪" : "%")
        font.pixelSize: Theme.fontCaption
        color: Theme.textMuted
    }
    Rectangle {
        objectName: row.barObject
        anchors.left: badge.right
        anchors.leftMargin: Theme.gapS
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 4
        height: 14
        radius: 7
        color: Theme.night
        border.color: Theme.stroke
        Rectangle {
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.margins: 2
            width: Math.max(height, (parent.width - 4) * row.value)
            visible: row.value > 0.001
            radius: height / 2
            color: row.fill
        }
    }
}
