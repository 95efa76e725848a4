import QtQuick
import Lumeno.Shell

// The transition components on one page: loading dots, a status line, the spinner, and a fade
// overlay half-way over a card.
Rectangle {
    color: Theme.backgroundBottom

    Column {
        anchors.centerIn: parent
        spacing: Theme.gapXL

        LoadingText {
            objectName: "LoadingText"
            anchors.horizontalCenter: parent.horizontalCenter
            baseText: Lang.text("Loading")
            font.pixelSize: Theme.fontTitle
        }

        StatusLine {
            id: statusLine
            objectName: "StatusLine"
            anchors.horizontalCenter: parent.horizontalCenter
            Component.onCompleted: status.SetStatus(Lang.text("Searching"))
        }

        ProgressSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
        }

        Rectangle {
            width: 240
            height: 120
            radius: Theme.radiusL
            color: Theme.surface

            LText {
                anchors.centerIn: parent
                text: Lang.text("PreparingGame")
            }

            SceneFaderOverlay {
                objectName: "Fader"
                action: "fadeIn"
                duration: 1.0
                fadeColor: Theme.night
            }
        }
    }
}
