import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// A text field of the dialogs: a rounded well with a placeholder, in the interface font.
TextField {
    id: field

    implicitHeight: Theme.buttonHeight
    font.family: Theme.fontFamily
    font.pixelSize: Theme.fontLabel
    color: Theme.text
    placeholderTextColor: Theme.textMuted
    selectionColor: Theme.accent
    selectedTextColor: Theme.textDark
    leftPadding: Theme.gapL
    rightPadding: Theme.gapL
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: TextInput.AlignVCenter

    background: Rectangle {
        radius: Theme.radius
        color: Theme.backgroundBottom
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.accent : Theme.stroke
    }
}
