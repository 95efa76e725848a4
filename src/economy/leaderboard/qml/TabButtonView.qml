import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell

// One tab button of the leaderboard: the tab in front is lit and does not respond.
AbstractButton {
    id: button
    property bool selected: false
    height: 40
    background: Rectangle {
        radius: height / 2
        color: button.selected ? Theme.primary : Theme.surface
        border.color: button.selected ? Theme.primaryDark : Theme.stroke
        border.width: 2
    }
    contentItem: LText {
        text: button.text
        font.pixelSize: Theme.fontLabel
        font.bold: true
        color: button.selected ? Theme.textDark : Theme.text
    }
}
