import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Social

// The "friends" page: the player's friends and open friendship requests in the server's order,
// each row with avatar, gamer tag, activity line and online dot; a request from another player
// carries Accept and Reject. A tap on a row opens the player card.
Item {
    id: page
    objectName: "FriendsPage"

    property string sceneName

    FriendsEventManager { id: events }
    FriendsListController { id: friends }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    LText {
        id: title
        objectName: "Title"
        anchors.top: parent.top
        anchors.topMargin: Theme.headerHeight + Theme.gapM
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapL
        text: events.title
        font.pixelSize: Theme.fontHeadline
        font.bold: true
    }

    ListView {
        id: list
        objectName: "FriendsList"
        anchors.top: title.bottom
        anchors.topMargin: Theme.gapM
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.barHeight + Theme.gapS
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapL
        clip: true
        spacing: Theme.gapS
        boundsBehavior: Flickable.StopAtBounds
        model: friends.rows
        delegate: FriendRow {
            width: list.width
            onTapped: (action) => friends.tapRow(index, action)
            // Called for every row view made, and again whenever one is re-used for another index.
            onRowIndexChanged: friends.rowBound(rowIndex)
            Component.onCompleted: friends.rowBound(rowIndex)
            readonly property int rowIndex: index
        }
    }

    // The empty-list notice.
    Column {
        id: noticeHolder
        objectName: "NoFriendsHolder"
        anchors.centerIn: list
        width: list.width - 2 * Theme.gapL
        spacing: Theme.gapM
        visible: friends.noticeVisible
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "qrc:/ui/social/friends_empty.svg"
            sourceSize: Qt.size(200, 140)
            width: 200; height: 140
        }
        LText {
            objectName: "NoFriends"
            width: parent.width
            wrapMode: Text.WordWrap
            elide: Text.ElideNone
            horizontalAlignment: Text.AlignHCenter
            text: friends.noticeText
            color: Theme.textMuted
        }
    }

    BusyIndicatorRing {
        objectName: "loadingCircle"
        anchors.centerIn: list
        visible: friends.loading
    }

    PlayerCardView { card: friends.card }

    ScrollHint { flickable: list; parent: list.parent }
}
