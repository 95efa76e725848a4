import QtQuick
import Lumeno.Shell
import Lumeno.Games.TapFast

// One tile: a holder whose button shows the number. The pressed look (smaller, moved down, the
// pressed picture) comes from the controller; "keyDown" is only the finger's shade meanwhile.
Item {
    id: holder
    property int number: 0
    property string picture: "pink"
    property bool pressedLook: false
    property bool keyDown: false
    readonly property string text: Lang.number(number)
    signal tapped()

    function doo() { keyDown = true }
    function boo() { keyDown = false }

    Item {
        id: button
        anchors.fill: parent
        transform: [
            Scale {
                origin.x: button.width / 2
                origin.y: button.height / 2
                xScale: holder.pressedLook ? 0.91 : 1
                yScale: holder.pressedLook ? 0.93 : 1
            },
            Translate { y: holder.pressedLook ? holder.height * 0.05 : 0 }
        ]
        Image {
            anchors.fill: parent
            source: "qrc:/ui/tap_fast/tile_" + holder.picture + ".svg"
            sourceSize: Qt.size(width * 2, height * 2)
            smooth: true
        }
        LText {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -holder.height * 0.04
            text: holder.text
            font.pixelSize: Math.round(holder.height * 0.42)
            font.bold: true
            color: holder.picture === "pressed" ? Theme.textMuted : Theme.text
            style: Text.Raised
            styleColor: "#40000000"
        }
        Rectangle {
            anchors.fill: parent
            radius: width * 0.2
            color: "#000000"
            opacity: holder.keyDown ? 0.15 : 0
        }
    }

    MouseArea {
        anchors.fill: parent
        onPressed: holder.doo()
        onReleased: holder.boo()
        onCanceled: holder.boo()
        onClicked: holder.tapped()
    }
}
