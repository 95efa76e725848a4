import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Splash

// The splash page: the day or night skyline by the local hour, the hub's name and the status
// of the start-up underneath. The start-up itself runs in its controller.
Item {
    id: page

    property string sceneName

    Scene { id: scene }
    SplashManager { id: splash }

    Component.onCompleted: {
        splash.start()
        scene.start()
    }

    Rectangle {
        anchors.fill: parent
        color: splash.nightVisible ? "#120F33" : "#FFD9A0"
    }

    Image {
        objectName: "holderDay"
        anchors.fill: parent
        // Drawn only when it is the one shown, and once the page has its size.
        source: splash.dayVisible && width > 0 && height > 0 ? "qrc:/ui/startup/splash_day.svg" : ""
        sourceSize: Qt.size(width, height)
        fillMode: Image.PreserveAspectCrop
        verticalAlignment: Image.AlignBottom
        visible: splash.dayVisible
    }

    Image {
        objectName: "holderNight"
        anchors.fill: parent
        // Drawn only when it is the one shown, and once the page has its size.
        source: splash.nightVisible && width > 0 && height > 0 ? "qrc:/ui/startup/splash_night.svg" : ""
        sourceSize: Qt.size(width, height)
        fillMode: Image.PreserveAspectCrop
        verticalAlignment: Image.AlignBottom
        visible: splash.nightVisible
    }

    // The name, in the interface language, over the sky. The start-up's dialogs sit in the middle
    // of the window and reach up to some 180 px above it (the sign-in choice), so the name stays
    // above them, on short screens too.
    // It keeps clear of the sun or moon of the picture, which is drawn for 360 x 640, scaled to
    // cover the window and aligned to its bottom: where the name would run under it, the name
    // moves to its left.
    readonly property real artScale: Math.max(width / 360, height / 640)
    readonly property real sunLeft: (width - 360 * artScale) / 2 + (296 - 34) * artScale
    readonly property real sunBottom: height - 640 * artScale + (74 + 34) * artScale
    Column {
        id: name
        objectName: "TitleColumn"
        readonly property real centred: (page.width - width) / 2
        x: y < page.sunBottom && centred + width > page.sunLeft - Theme.gapS
           ? Math.max(Theme.gapS, page.sunLeft - Theme.gapS - width) : centred
        y: Math.max(Theme.gapL, Math.min(parent.height * 0.17, parent.height / 2 - 190 - Theme.gapL - height))
        spacing: Theme.gapS

        Item {
            anchors.horizontalCenter: parent.horizontalCenter
            width: title.implicitWidth
            height: title.implicitHeight

            // A soft edge under the letters: dark at night, light by day.
            LText {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 3
                text: title.text
                font: title.font
                color: splash.nightVisible ? "#99000000" : "#B3FFFFFF"
            }
            LText {
                id: title
                objectName: "Title"
                anchors.centerIn: parent
                text: Lang.text("Lumeno")
                font.pixelSize: 52
                font.bold: true
                color: splash.nightVisible ? "#FFFFFF" : Theme.backgroundTop
            }
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 4
            radius: 2
            color: Theme.primary
        }
    }

    // The start-up's status line.
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.gapXL + Theme.gap
        spacing: Theme.gapS

        ProgressSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            size: 34
            color: Theme.primary
        }

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: loadingStatus.text.length > 0
            width: Math.min(page.width - 2 * Theme.gapXL, loadingStatus.implicitWidth + 2 * Theme.gapXL)
            height: loadingStatus.implicitHeight + 2 * Theme.gapS
            radius: height / 2
            color: "#A6100D2B"

            LText {
                id: loadingStatus
                objectName: "loadingStatus"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, page.width - 4 * Theme.gapXL)
                text: scene.status
                color: Theme.text
                font.pixelSize: Theme.fontBody
            }
        }
    }
}
