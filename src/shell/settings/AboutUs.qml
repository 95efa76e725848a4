import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Settings

// The about page: who made the hub, and the maker's channels.
Rectangle {
    id: page

    property string sceneName

    gradient: Gradient {
        GradientStop { position: 0; color: Theme.backgroundTop }
        GradientStop { position: 1; color: Theme.backgroundBottom }
    }

    AboutUsEventManager { id: about }

    PageHeader {
        id: header
        title: Lang.text("AboutUs")
        onBack: about.backButton()
    }

    Flickable {
        id: aboutScroll
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        contentHeight: content.height + 2 * Theme.gapXL
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: content
            x: Theme.gapL
            y: Theme.gapL
            width: parent.width - 2 * Theme.gapL
            spacing: Theme.gapL

            Image {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 80
                height: 80
                source: "qrc:/ui/startup/lumeno_emblem.svg"
                sourceSize: Qt.size(160, 160)
            }

            LText {
                objectName: "versionText"
                anchors.horizontalCenter: parent.horizontalCenter
                text: about.versionText
                color: Theme.textMuted
                font.pixelSize: Theme.fontCaption
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: Theme.gapL

                AboutLink {
                    objectName: "openInstagram"
                    icon: "qrc:/ui/startup/link_photos.svg"
                    caption: Lang.text("LinkInstagram")
                    onClicked: about.openInstagram()
                }
                AboutLink {
                    objectName: "openTelegram"
                    icon: "qrc:/ui/startup/link_messages.svg"
                    caption: Lang.text("LinkTelegram")
                    onClicked: about.openTelegram()
                }
                AboutLink {
                    objectName: "openWebsite"
                    icon: "qrc:/ui/startup/link_web.svg"
                    caption: Lang.text("LinkWebsite")
                    onClicked: about.openWebsite()
                }
            }

            SettingsCard {
                LText {
                    objectName: "textAboutUs"
                    width: parent.width
                    text: about.textAboutUs
                    wrapMode: Text.WordWrap
                    elide: Text.ElideNone
                    lineHeight: 1.2
                    color: Theme.textMuted
                    font.pixelSize: Theme.fontBody
                }
                Item { width: 1; height: Theme.gapL }
            }
        }
    }

    ScrollHint { flickable: aboutScroll }
}
