import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs
import Lumeno.Shell.Menu
import Lumeno.Social

// The player card over any page: avatar, gamer tag, friendship icon, score, level bar, bio, the
// friendship buttons of the state and, for moderators, the moderation buttons.
DialogFrame {
    id: view
    objectName: "ProfileDialog"

    readonly property QtObject card: ProfileDialog

    shown: card.showing
    onScrimPressed: card.pressBack()

    DialogIconButton {
        objectName: "Button Back"
        parent: view.panel
        z: 2
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: Theme.gapS
        glyph: "back"
        onClicked: view.card.pressBack()
    }

    // The banner with the avatar in the middle and the status badge on its edge.
    Item {
        width: parent.width
        height: 128

        Image {
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width + 2 * Theme.gapXL - 2
            anchors.topMargin: -Theme.gapXL + 1
            height: 92
            source: "qrc:/ui/social/card_banner.svg"
            sourceSize: Qt.size(width, height)
        }

        Item {
            objectName: "Avatar Mask"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: 96
            height: 96
            Image {
                anchors.fill: parent
                source: "qrc:/lumeno/art/avatar_default.svg"
                sourceSize: Qt.size(width, height)
                visible: !view.card.avatarVisible
            }
            AvatarImage {
                objectName: "Avatar"
                anchors.fill: parent
                anchors.margins: 3
                image: view.card.avatar
                visible: view.card.avatarVisible
            }
            Image {
                anchors.fill: parent
                anchors.margins: -6
                source: "qrc:/lumeno/art/avatar_frame.svg"
                sourceSize: Qt.size(width, height)
            }
            Image {
                objectName: "FriendStatus"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: -4
                width: 32
                height: 32
                visible: view.card.statusIcon.length > 0
                source: visible ? "qrc:/ui/social/status_" + view.card.statusIcon + ".svg" : ""
                sourceSize: Qt.size(width, height)
            }
        }
    }

    LText {
        objectName: "GamerTag"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: view.card.gamerTag
        font.pixelSize: Theme.fontTitle
        font.bold: true
        elide: Text.ElideRight
    }

    Column {
        width: parent.width
        spacing: Theme.gap

        LText {
            objectName: "Text Level"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.card.levelText
            color: Theme.textMuted
        }

        Rectangle {
            objectName: "Level Progress"
            width: parent.width
            height: 22
            radius: 11
            color: Theme.night
            border.width: 1
            border.color: Theme.stroke

            Item {
                objectName: "Sliding Area"
                anchors.fill: parent
                anchors.margins: 3
                visible: view.card.slidingAreaVisible
                Rectangle {
                    width: Math.max(height, parent.width * view.card.levelProgress)
                    height: parent.height
                    radius: height / 2
                    visible: view.card.levelProgress > 0
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: Theme.accent }
                        GradientStop { position: 1; color: Theme.primary }
                    }
                }
            }

            LText {
                objectName: "Score"
                anchors.centerIn: parent
                text: view.card.scoreText
                font.pixelSize: Theme.fontCaption
                font.bold: true
            }
        }
    }

    Rectangle {
        objectName: "Bio"
        width: parent.width
        height: bioText.implicitHeight + 2 * Theme.gapM
        radius: Theme.radius
        color: Theme.surfaceRaised
        visible: view.card.bioVisible
        LText {
            id: bioText
            objectName: "Bio Text"
            anchors.fill: parent
            anchors.margins: Theme.gapM
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            maximumLineCount: 4
            elide: Text.ElideRight
            text: view.card.bio
        }
    }

    // A blocked friendship: the notice or the unblock button.
    Rectangle {
        objectName: "Panel Block"
        width: parent.width
        height: blockColumn.implicitHeight + 2 * Theme.gapM
        radius: Theme.radius
        color: "#33F0506E"
        border.width: 1
        border.color: Theme.danger
        visible: view.card.blockPanelVisible
        Column {
            id: blockColumn
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.gapM
            spacing: Theme.gapS
            LText {
                objectName: "You Are Blocked Holder"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Lang.revision >= 0 ? Lang.text("YouAreBlocked") : ""
                visible: view.card.blockedNoticeVisible
                font.bold: true
            }
            LButton {
                objectName: "Button UnBlock"
                width: parent.width
                kind: "secondary"
                text: Lang.revision >= 0 ? Lang.text("UnBlock") : ""
                visible: view.card.unblockVisible
                onClicked: view.card.pressUnblock()
            }
        }
    }

    LButton {
        objectName: "Add Friend"
        width: parent.width
        text: Lang.revision >= 0 ? Lang.text("AddFriend") : ""
        visible: view.card.addVisible
        onClicked: view.card.pressAdd()
    }

    // Accept and Reject of a received request, and the moderation buttons below them.
    Column {
        objectName: "PanelButtons"
        width: parent.width
        spacing: Theme.gapS
        // From the card's own flags: the rows' `visible` reads false while this column is hidden.
        visible: view.card.acceptVisible || view.card.rejectVisible || view.card.warnVisible
                 || view.card.kickVisible || view.card.muteVisible

        Row {
            id: answers
            width: parent.width
            spacing: Theme.gapS
            visible: view.card.acceptVisible || view.card.rejectVisible
            readonly property real cell: (width - spacing) / 2

            LButton {
                objectName: "Button Accept"
                width: parent.cell
                kind: "primary"
                text: Lang.revision >= 0 ? Lang.text("Accept") : ""
                visible: view.card.acceptVisible
                onClicked: view.card.pressAccept()
            }
            LButton {
                objectName: "Button Reject"
                width: parent.cell
                kind: "secondary"
                text: Lang.revision >= 0 ? Lang.text("Reject") : ""
                visible: view.card.rejectVisible
                onClicked: view.card.pressReject()
            }
        }

        Row {
            id: moderation
            width: parent.width
            spacing: Theme.gapS
            visible: view.card.warnVisible || view.card.kickVisible || view.card.muteVisible
            readonly property int count: (view.card.warnVisible ? 1 : 0) + (view.card.kickVisible ? 1 : 0)
                                         + (view.card.muteVisible ? 1 : 0)
            readonly property real cell: (width - Math.max(0, count - 1) * spacing) / Math.max(1, count)

            LButton {
                objectName: "Button Warn"
                width: parent.cell
                kind: "ghost"
                text: Lang.revision >= 0 ? Lang.text("Warn") : ""
                visible: view.card.warnVisible
                onClicked: view.card.pressWarn()
            }
            LButton {
                objectName: "Button Kick"
                width: parent.cell
                kind: "ghost"
                text: Lang.revision >= 0 ? Lang.text("Kick") : ""
                visible: view.card.kickVisible
                onClicked: view.card.pressKick()
            }
            LButton {
                objectName: "Button Mute"
                width: parent.cell
                kind: "ghost"
                text: Lang.revision >= 0 ? Lang.text("Mute") : ""
                visible: view.card.muteVisible
                onClicked: view.card.pressMute()
            }
        }
    }

    Row {
        width: parent.width
        spacing: Theme.gapS
        visible: view.card.removeVisible || view.card.blockVisible
        readonly property int count: (view.card.removeVisible ? 1 : 0) + (view.card.blockVisible ? 1 : 0)
        readonly property real cell: (width - Math.max(0, count - 1) * spacing) / Math.max(1, count)

        LButton {
            objectName: "Remove Friend"
            width: parent.cell
            kind: "secondary"
            text: Lang.revision >= 0 ? Lang.text("RemoveFriend") : ""
            visible: view.card.removeVisible
            onClicked: view.card.pressRemove()
        }
        LButton {
            objectName: "Block Friend"
            width: parent.cell
            kind: "danger"
            text: Lang.revision >= 0 ? Lang.text("BlockFriend") : ""
            visible: view.card.blockVisible
            onClicked: view.card.pressBlock()
        }
    }
}
