import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Menu

// A decorative player on the main menu: a round picture that plays an animation when tapped.
Item {
    id: mascot

    property alias source: picture.source
    property real lift: 0
    signal tapped()

    width: 64; height: 64
    transform: Translate { y: mascot.lift }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Theme.surfaceRaised
        border.color: Theme.primary
        border.width: 2
    }
    Image {
        id: picture
        anchors.fill: parent
        anchors.margins: 4
        sourceSize: Qt.size(128, 128)
        fillMode: Image.PreserveAspectFit
    }
    TapHandler { onTapped: mascot.tapped() }
}
