import QtQuick
import Lumeno.Shell

// The page of every scene that has no content of its own yet: its localized title and picture,
// a "coming soon" note, and the way back: pages with the bottom bar go back to the main menu
// through the back key's path; game pages offer leaving the match, which closes the pipeline.
Rectangle {
    id: page
    objectName: "PlaceholderPage"

    property string sceneName
    readonly property bool game: controller.isGameScene(sceneName)
    property string title: Lang.revision >= 0 ? Lang.text(controller.titleKey(sceneName)) : ""

    gradient: Gradient {
        GradientStop { position: 0; color: Theme.backgroundTop }
        GradientStop { position: 1; color: Theme.backgroundBottom }
    }

    PlaceholderController { id: controller }

    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: page.game ? -Theme.gapXL : 0
        width: parent.width - 2 * Theme.gapXL
        spacing: Theme.gapL

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 168; height: 128
            radius: Theme.radiusL
            color: Theme.surface
            border.color: Theme.stroke
            Image {
                anchors.centerIn: parent
                source: controller.picture(page.sceneName)
                width: page.game ? 148 : 72
                height: page.game ? 110 : 72
                sourceSize: Qt.size(width * 2, height * 2)
                fillMode: Image.PreserveAspectFit
            }
        }

        LText {
            objectName: "Title"
            width: parent.width
            text: page.title
            font.pixelSize: Theme.fontHeadline
            font.bold: true
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            height: 30
            width: soon.implicitWidth + 2 * Theme.gapL
            radius: 15
            color: Theme.surfaceRaised
            LText { id: soon; anchors.centerIn: parent; text: Lang.text("ComingSoon"); color: Theme.primary; font.bold: true }
        }
    }

    LButton {
        objectName: page.game ? "leaveButton" : "backButton"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.game ? Theme.gapXL * 2 : Theme.barHeight + Theme.gapXL
        width: 200
        kind: page.game ? "danger" : "secondary"
        text: page.game ? Lang.text("OkIWantToLeave") : (Lang.rtl ? "→  " : "←  ") + Lang.text("Lumeno")
        onClicked: page.game ? controller.leave() : controller.back()
    }
}
