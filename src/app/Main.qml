import QtQuick
import QtQuick.Window
import Lumeno.Shell
import Lumeno.Shell.Dialogs
import Lumeno.Shell.Menu
import Lumeno.Social

// The phone-shaped root window: the page on screen, the bottom bar, the shared dialogs and
// toast above it, and the fader that hides page switches.
Window {
    id: window

    width: 360
    height: 640
    minimumWidth: 320
    minimumHeight: 560
    visible: true
    title: "Lumeno"
    color: Theme.night

    Item {
        id: root
        objectName: "Root"
        anchors.fill: parent
        focus: true
        LayoutMirroring.enabled: Lang.rtl
        LayoutMirroring.childrenInherit: true

        Keys.onReleased: event => {
            if (event.key === Qt.Key_Back || event.key === Qt.Key_Escape) {
                SharedResources.backKeyPressed()
                event.accepted = true
            }
        }

        SceneHost {
            id: scenes
            objectName: "Scenes"
            anchors.fill: parent
        }

        BottomBar {
            id: bottomBar
            anchors.fill: parent
        }

        ChatRoomPanel {
            id: chatRoom
            anchors.fill: parent
        }

        DialogLayer {
            id: dialogs
            anchors.fill: parent
            playerCard: Component { ProfileDialogView {} }
            playerCardShowing: ProfileDialog.showing
            viewsOnFirstShow: true
        }

        Rectangle {
            id: fader
            objectName: "SceneFader"
            anchors.fill: parent
            visible: SharedResources.faderVisible
            color: SharedResources.faderColor
        }
    }
}
