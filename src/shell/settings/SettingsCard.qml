import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Settings

// A rounded card on the settings and about pages: a small heading and its rows.
Rectangle {
    id: card

    property alias title: heading.text
    property alias headingName: heading.objectName
    default property alias rows: body.data

    width: parent ? parent.width : 0
    height: body.implicitHeight + (heading.visible ? heading.implicitHeight + Theme.gapS : 0) + Theme.gapL * 2
    radius: Theme.radiusL
    color: Theme.surface
    border.width: 1
    border.color: Theme.stroke

    LText {
        id: heading
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: Theme.gapL
        horizontalAlignment: Text.AlignLeft
        font.pixelSize: Theme.fontCaption
        font.bold: true
        font.capitalization: Font.AllUppercase
        font.letterSpacing: 0.8
        color: Theme.accent
        visible: text.length > 0
    }

    Column {
        id: body
        anchors.top: heading.visible ? heading.bottom : parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: heading.visible ? Theme.gapS : Theme.gapL
        anchors.leftMargin: Theme.gapL
        anchors.rightMargin: Theme.gapL
        spacing: 0
    }
}
