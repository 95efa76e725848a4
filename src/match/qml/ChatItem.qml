import QtQuick
import Lumeno.Shell
import Lumeno.Match

// One chat bubble: own messages on the right in the accent colour, the opponent's on the left,
// in both languages (the sides are not mirrored; the text inside still reads in its language).
Item {
    id: bubble
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    property bool own: false
    property alias chatBoxMessage: messageText
    function setMessage(message) { messageText.text = message }

    width: ListView.view ? ListView.view.width : 300
    height: box.height + Theme.gapS

    Rectangle {
        id: box
        width: Math.min(messageText.implicitWidth + 2 * Theme.gapM, bubble.width * 0.75)
        height: messageText.implicitHeight + 2 * Theme.gapS
        radius: Theme.radius
        color: bubble.own ? Theme.accent : Theme.surfaceLight
        anchors.right: bubble.own ? parent.right : undefined
        anchors.left: bubble.own ? undefined : parent.left
        LText {
            id: messageText
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.gapM
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textDark
        }
    }
}
