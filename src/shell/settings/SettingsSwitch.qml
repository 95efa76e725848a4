import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Settings

// A setting row: its label and an on/off switch. The whole row is the touch target.
Item {
    id: row

    property alias label: caption.text
    property alias labelName: caption.objectName
    property bool checked: false
    signal toggled(bool checked)

    width: parent ? parent.width : 0
    // Long labels (the Persian ones) wrap onto more lines and the row grows with them.
    height: Math.max(52, caption.implicitHeight + 2 * Theme.gapS)

    LText {
        id: caption
        anchors.left: parent.left
        anchors.right: track.left
        anchors.rightMargin: Theme.gapM
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
        font.pixelSize: Theme.fontLabel
    }

    Rectangle {
        id: track
        objectName: "Track"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 52
        height: 30
        radius: 15
        color: row.checked ? Theme.success : Theme.backgroundBottom
        border.width: 1
        border.color: row.checked ? Theme.success : Theme.stroke
        Behavior on color { ColorAnimation { duration: Theme.quick } }

        Rectangle {
            width: 24
            height: 24
            radius: 12
            y: 3
            // The "on" end is the trailing end, mirrored in Persian.
            x: (row.checked !== Lang.rtl) ? parent.width - width - 3 : 3
            color: Theme.text
            Behavior on x { NumberAnimation { duration: Theme.quick; easing.type: Easing.OutCubic } }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: {
            row.checked = !row.checked
            row.toggled(row.checked)
        }
    }
}
