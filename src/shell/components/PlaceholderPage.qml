import QtQuick
import Lumeno.Shell

// A finished-looking page for scenes that have no content of their own yet: the page's
// title and the way back to the main menu.
Rectangle {
    id: page

    property string sceneName
    property string title: sceneName

    gradient: Gradient {
        GradientStop { position: 0; color: Theme.backgroundTop }
        GradientStop { position: 1; color: Theme.backgroundBottom }
    }

    LText {
        objectName: "Title"
        anchors.centerIn: parent
        text: page.title
        font.pixelSize: Theme.fontHeadline
        font.bold: true
    }

    LButton {
        objectName: "backButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.barHeight + Theme.gapXL
        kind: "secondary"
        text: "←"
        onClicked: SharedResources.backKeyPressed()
    }
}
