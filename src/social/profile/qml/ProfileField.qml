import QtQuick
import Lumeno.Shell

// One value of the profile with its caption; a tap opens the input window for it.
Rectangle {
    id: field

    property string caption
    property string value
    property bool plain: false // the value came from the player or the server
    property bool multiLine: false

    signal clicked()

    height: column.implicitHeight + 2 * Theme.gapS + 2
    radius: Theme.radius
    color: area.pressed ? Theme.surfaceRaised : Theme.surface
    border.width: 1
    border.color: Theme.stroke

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: pencil.left
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.gapM
        anchors.rightMargin: Theme.gapS
        spacing: Theme.gap
        LText {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: field.caption
            color: Theme.textMuted
            font.pixelSize: Theme.fontCaption
            // Fixed line heights keep a field as tall in Persian as in English.
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.fontCaption + 6
        }
        LText {
            objectName: "Text"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: field.value.length > 0 ? field.value : "—"
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontLabel
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.fontLabel + 8
            wrapMode: field.multiLine ? Text.WordWrap : Text.NoWrap
            maximumLineCount: field.multiLine ? 5 : 1
            elide: Text.ElideRight
        }
    }

    // A small pencil: the field can be edited.
    Item {
        id: pencil
        anchors.right: parent.right
        anchors.rightMargin: Theme.gapM
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        Rectangle {
            anchors.centerIn: parent
            width: 5; height: 20; radius: 2
            color: Theme.primary
            rotation: 45
        }
        Rectangle {
            x: 2; y: 16
            width: 5; height: 5; radius: 1
            color: Theme.textMuted
        }
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: field.clicked()
    }
}
