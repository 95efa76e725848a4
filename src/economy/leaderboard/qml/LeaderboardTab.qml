import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Economy

// One ranking: the rows in a recycling list, with a spinner until the server answers.
Item {
    id: tab
    property var rows
    property bool loading: true
    signal tapped(int index)

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        spacing: Theme.gap
        model: tab.rows
        boundsBehavior: Flickable.StopAtBounds
        delegate: LeaderboardRow {
            width: list.width
            onTapped: tab.tapped(index)
        }
    }

    LText {
        objectName: "emptyText"
        anchors.centerIn: parent
        width: parent.width - 2 * Theme.gapXL
        visible: !tab.loading && list.count === 0
        wrapMode: Text.WordWrap
        elide: Text.ElideNone
        text: Lang.text("NoScoresYet")
        color: Theme.textMuted
    }

    BusyIndicatorRing {
        objectName: "loadingCircle"
        anchors.centerIn: parent
        visible: tab.loading
    }

    ScrollHint { flickable: list; parent: list.parent }
}
