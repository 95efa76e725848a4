import QtQuick
import Lumeno.Shell

// A full-screen overlay a scene can fade when it opens ("fadeIn": from opaque to clear;
// "fadeOut": from clear to opaque). It lets taps through once it is clear.
Rectangle {
    id: overlay

    property alias fader: manager
    property alias action: manager.action
    property alias duration: manager.duration
    property color fadeColor: "black"

    anchors.fill: parent
    color: manager.overlayColor
    visible: color.a > 0.001

    SceneFaderManager {
        id: manager
        color: overlay.fadeColor
    }

    MouseArea {
        anchors.fill: parent
        enabled: overlay.visible
    }
}
