import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The title line of a dialog: bold, centred and wrapped; long questions get a smaller size.
// It keeps clear of the corner button.
LText {
    property bool clearCorner: false

    width: parent ? parent.width : implicitWidth
    leftPadding: clearCorner ? 30 : 0
    rightPadding: clearCorner ? 30 : 0
    wrapMode: Text.WordWrap
    elide: Text.ElideNone
    font.bold: true
    font.pixelSize: text.length > 60 ? Theme.fontLabel : Theme.fontTitle
    lineHeight: 1.15
}
