import QtQuick
import Lumeno.Shell.Dialogs

// Where a dialog's view goes in the dialog layer: the view is made the first time it is
// `wanted` (its dialog shows), and then kept.
Loader {
    property bool wanted: false

    anchors.fill: parent
    active: false
    onWantedChanged: if (wanted) active = true
    Component.onCompleted: if (wanted) active = true
}
