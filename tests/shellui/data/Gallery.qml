import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// A phone-sized root like the app's: a page, and the dialog layer above it, mirrored in Persian.
Item {
    width: 360
    height: 640

    property alias pageSource: page.source

    Rectangle {
        anchors.fill: parent
        color: Theme.night
    }

    Item {
        objectName: "Root"
        anchors.fill: parent
        LayoutMirroring.enabled: Lang.rtl
        LayoutMirroring.childrenInherit: true

        Loader {
            id: page
            objectName: "Page"
            anchors.fill: parent
        }

        DialogLayer {
            anchors.fill: parent
        }
    }
}
