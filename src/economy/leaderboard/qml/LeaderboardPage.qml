import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Economy

// The leaderboards: the daily and weekly top players as two tabs, the player's own standing
// after the top ten, trophies on the first three rows and the own row in gold.
Item {
    id: page
    objectName: "LeaderboardPage"

    LeaderboardListController { id: boards }
    LeaderboardEventManager { id: tabs; pressedColor: Theme.primary }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    Column {
        id: top
        anchors.top: parent.top
        anchors.topMargin: Theme.headerHeight + Theme.gapM
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapL
        spacing: Theme.gapM

        LText {
            objectName: "Title"
            width: parent.width
            text: Lang.text("LeaderBoard")
            font.pixelSize: Theme.fontHeadline
            font.bold: true
        }

        Row {
            id: tabRow
            width: parent.width
            spacing: Theme.gapS
            TabButtonView {
                objectName: "TabButtonDaily"
                width: (tabRow.width - tabRow.spacing) / 2
                text: tabs.dailyCaption
                selected: tabs.dailyInFront
                enabled: tabs.dailyButtonEnabled
                onClicked: tabs.SelectTab(objectName)
            }
            TabButtonView {
                objectName: "TabButtonWeekly"
                width: (tabRow.width - tabRow.spacing) / 2
                text: tabs.weeklyCaption
                selected: !tabs.dailyInFront
                enabled: tabs.weeklyButtonEnabled
                onClicked: tabs.SelectTab(objectName)
            }
        }
    }

    Item {
        id: lists
        anchors.top: top.bottom
        anchors.topMargin: Theme.gapM
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.barHeight + Theme.gapS
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapL

        LeaderboardTab {
            objectName: "Tab Daily"
            anchors.fill: parent
            z: tabs.dailyInFront ? 1 : 0
            visible: tabs.dailyInFront
            rows: boards.daily
            loading: boards.dailyLoading
            onTapped: (index) => boards.tapRow("daily", index)
        }
        LeaderboardTab {
            objectName: "Tab Weekly"
            anchors.fill: parent
            z: tabs.dailyInFront ? 0 : 1
            visible: !tabs.dailyInFront
            rows: boards.weekly
            loading: boards.weeklyLoading
            onTapped: (index) => boards.tapRow("weekly", index)
        }
    }

    PlayerCardView { card: boards.card }
}
