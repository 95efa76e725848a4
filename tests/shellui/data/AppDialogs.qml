import QtQuick
import Lumeno.Shell.Dialogs

// The dialog layer as the app has it: each view made when its dialog first shows.
Item {
    width: 360
    height: 640

    DialogLayer {
        anchors.fill: parent
        viewsOnFirstShow: true
    }
}
