import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell

// A round icon button of the playground's header.
AbstractButton {
    id: button
    property string iconSource
    property bool mirrorIcon: false
    width: 48; height: 48
    background: Rectangle { radius: width / 2; color: button.down ? Theme.surface : Theme.surfaceRaised; border.color: Theme.stroke; border.width: 2 }
    contentItem: Image { source: button.iconSource; sourceSize: Qt.size(96, 96); mirror: button.mirrorIcon; anchors.margins: 7 }
}
