import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs
import Lumeno.Shell.Settings

// The top of the settings and about pages: the way back on the leading side and the title.
Item {
    id: header

    property alias title: titleText.text
    property alias titleName: titleText.objectName
    signal back()

    anchors.top: parent.top
    anchors.left: parent.left
    anchors.right: parent.right
    height: Theme.headerHeight + Theme.gapS

    DialogIconButton {
        objectName: "backButton"
        anchors.left: parent.left
        anchors.leftMargin: Theme.gapS
        anchors.verticalCenter: parent.verticalCenter
        glyph: "back"
        onClicked: header.back()
    }

    LText {
        id: titleText
        anchors.centerIn: parent
        width: parent.width - 2 * 56
        font.pixelSize: Theme.fontTitle
        font.bold: true
    }

    Rectangle {
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Theme.stroke
        opacity: 0.7
    }
}
