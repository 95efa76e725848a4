import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Economy

// The lotteries: the running lottery (prizes and winners, countdown to the draw, the line of
// tickets and participants, the player's tickets), then every lottery the player took part in.
Item {
    id: page
    objectName: "LotteriesPage"

    PrizesEventManager { id: running }
    UserLotteriesListController { id: mine }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    ListView {
        id: list
        objectName: "Lotteries List"
        anchors.top: parent.top
        anchors.topMargin: Theme.headerHeight + Theme.gapS
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.barHeight + Theme.gapS
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 2 * Theme.gapL
        clip: true
        spacing: Theme.gapS
        boundsBehavior: Flickable.StopAtBounds
        // The page opens at the top, with the running lottery in view: a list that arrives or a
        // panel that grows above the rows would otherwise leave it scrolled down, until the
        // player scrolls the page.
        currentIndex: -1
        highlightFollowsCurrentItem: false
        model: mine.listVisible ? mine.rows : null
        property bool scrolledByPlayer: false
        function keepTop() {
            if (!scrolledByPlayer)
                Qt.callLater(function() { if (!list.scrolledByPlayer) list.contentY = list.originY })
        }
        onMovementStarted: scrolledByPlayer = true
        onCountChanged: keepTop()
        onOriginYChanged: keepTop()
        onContentHeightChanged: keepTop()

        header: Column {
            width: list.width
            spacing: Theme.gapS
            bottomPadding: Theme.gapS

            RunningLotteryPanel {
                width: parent.width
                panel: running
            }

            LText {
                objectName: "MyLotteriesCaption"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: Lang.text("Lottery")
                font.pixelSize: Theme.fontLabel
                font.bold: true
                color: Theme.textMuted
            }

            LText {
                objectName: "emptyView"
                width: parent.width
                visible: mine.emptyVisible
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                text: Lang.text("WinToGetTickets")
                color: Theme.textMuted
            }
        }

        delegate: LotteryRow {
            width: list.width
            onTapped: mine.tapRow(index)
        }
    }

    BusyIndicatorRing {
        objectName: "loadingCircle"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.barHeight + Theme.gapXL
        visible: mine.loading
    }

    ScrollHint { flickable: list; parent: list.parent }
}
