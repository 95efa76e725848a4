import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell

// One friends-list row: avatar with its online dot, gamer tag, activity line, and Accept and
// Reject on a request that another player sent.
Item {
    id: row
    // 1 the row body, 2 Accept, 3 Reject.
    signal tapped(int action)
    objectName: rowName
    height: Math.max(68, texts.implicitHeight + 2 * Theme.gapS)

    AbstractButton {
        id: body
        objectName: "Background"
        anchors.fill: parent
        onClicked: row.tapped(1)
        background: Rectangle {
            objectName: "Item"
            radius: Theme.radius
            color: body.down ? Theme.surfaceRaised : Theme.surface
            border.color: Theme.stroke
        }
    }

    Item {
        id: avatarMask
        objectName: "Avatar Mask"
        anchors.left: parent.left
        anchors.leftMargin: Theme.gapM
        anchors.verticalCenter: parent.verticalCenter
        width: 48; height: 48
        Rectangle { anchors.fill: parent; radius: width / 2; color: Theme.surfaceRaised; border.color: Theme.stroke }
        Image {
            anchors.centerIn: parent
            visible: avatar.status !== Image.Ready
            source: "qrc:/ui/social/friend_placeholder.svg"
            sourceSize: Qt.size(40, 40)
            width: 40; height: 40
        }
        Image {
            id: avatar
            objectName: "Avatar"
            anchors.fill: parent
            source: model.avatar
            fillMode: Image.PreserveAspectCrop
        }
        Rectangle {
            objectName: "Online Status"
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 16; height: 16; radius: 8
            color: Theme.surface
            Rectangle {
                objectName: "Online Status Color"
                anchors.centerIn: parent
                width: 11; height: 11; radius: 5.5
                color: dotColor
            }
        }
    }

    Column {
        id: texts
        anchors.left: avatarMask.right
        anchors.leftMargin: Theme.gapM
        anchors.right: buttons.visible ? buttons.left : parent.right
        anchors.rightMargin: Theme.gapM
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        LText {
            objectName: "GamerTag"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            text: gamerTag
            font.pixelSize: Theme.fontLabel
            font.bold: true
        }
        // A request this player sent says so, where a friend's row says what they are doing.
        LText {
            objectName: "Request Text"
            visible: buttonsVisible
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: Lang.text("FriendRequestReceived")
            font.pixelSize: Theme.fontCaption
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            font.bold: true
            color: Theme.primary
        }
        LText {
            objectName: "Activity"
            visible: !buttonsVisible || text.length > 0
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            textFormat: Text.PlainText
            text: activity
            font.pixelSize: Theme.fontCaption
            color: Theme.textMuted
        }
    }

    Row {
        id: buttons
        anchors.right: parent.right
        anchors.rightMargin: Theme.gapM
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.gapS
        visible: buttonsVisible
        RoundAction { objectName: "Accept"; fill: Theme.success; glyph: "✓"; label: Lang.text("Accept"); onClicked: row.tapped(2) }
        RoundAction { objectName: "Reject"; fill: Theme.danger; glyph: "✕"; label: Lang.text("Reject"); onClicked: row.tapped(3) }
    }

    component RoundAction: AbstractButton {
        id: action
        property color fill
        property string glyph
        property string label
        width: 40; height: 40
        Accessible.name: label
        background: Rectangle {
            radius: width / 2
            color: action.down ? Qt.darker(action.fill, 1.3) : action.fill
            border.color: Qt.darker(action.fill, 1.4)
            border.width: 2
        }
        contentItem: LText { text: action.glyph; font.pixelSize: Theme.fontTitle; font.bold: true; color: Theme.text }
    }
}
