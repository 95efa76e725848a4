import QtQuick
import Lumeno.Shell

// A label followed by the loading dots.
LText {
    id: label

    property string baseText

    Loading { id: dots }

    text: baseText + dots.text
}
