import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Menu

// The bottom navigation bar and the information header, shown on the pages that have them,
// with the help bubbles of the header above everything else of the bar.
Item {
    id: bar
    objectName: "BottomBar"

    BottomNavEventManager { id: nav }

    visible: nav.active && !nav.duplicate

    // Behind the bar, on the main menu only.
    Rectangle {
        id: shadowBack
        objectName: "shadowBack"
        visible: nav.shadowBack
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Theme.barHeight + 36
        gradient: Gradient {
            GradientStop { position: 0; color: "#00100D33" }
            GradientStop { position: 1; color: "#CC100D33" }
        }
    }

    // The header.
    Rectangle {
        id: headerCanvas
        objectName: "headerCanvas"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Theme.headerHeight
        color: "#E6161339"

        Rectangle { anchors.left: parent.left; anchors.right: parent.right; anchors.bottom: parent.bottom; height: 1; color: Theme.stroke }

        Item {
            id: avatarBox
            anchors.left: parent.left
            anchors.leftMargin: Theme.gapS
            anchors.verticalCenter: parent.verticalCenter
            width: 46; height: 46

            Image {
                anchors.fill: parent
                anchors.margins: 4
                source: "qrc:/lumeno/art/avatar_default.svg"
                sourceSize: Qt.size(76, 76)
            }
            AvatarImage {
                id: proPicture
                objectName: "proPicture"
                anchors.fill: parent
                anchors.margins: 4
                image: nav.avatar
                visible: nav.avatarLoaded
            }
            Image {
                anchors.fill: parent
                source: "qrc:/lumeno/art/avatar_frame.svg"
                sourceSize: Qt.size(92, 92)
            }
            Rectangle {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: -4
                width: Math.max(18, levelLabel.implicitWidth + 8); height: 18; radius: 9
                color: Theme.primary
                border.color: Theme.night
                LText { id: levelLabel; objectName: "txtLevel"; anchors.centerIn: parent; text: nav.levelText; color: Theme.textDark; font.pixelSize: 11; font.bold: true }
            }
        }

        // Between the picture and the chips, with room kept on both sides; fixed line heights
        // keep the three rows inside the header in Persian too.
        Column {
            anchors.left: avatarBox.right
            anchors.leftMargin: Theme.gapS
            anchors.right: chips.left
            anchors.rightMargin: Theme.gapS
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            LText {
                objectName: "gamerTag"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: nav.gamerTag
                font.pixelSize: Theme.fontBody
                font.bold: true
                lineHeightMode: Text.FixedHeight
                lineHeight: Theme.fontBody + 4
            }
            Rectangle {
                objectName: "sliderScore"
                width: parent.width; height: 6; radius: 3
                color: Theme.surface
                Rectangle {
                    width: parent.width * Math.max(0, Math.min(100, nav.sliderScore)) / 100
                    height: parent.height; radius: 3
                    color: Theme.accent
                }
            }
            Row {
                spacing: 3
                Image { source: "qrc:/lumeno/art/star.svg"; sourceSize: Qt.size(14, 14); width: 14; height: 14 }
                LText { objectName: "scores"; text: nav.scoresText; font.pixelSize: Theme.fontCaption; color: Theme.textMuted; lineHeightMode: Text.FixedHeight; lineHeight: 14 }
                MouseArea { objectName: "helpButtonScore"; width: 1; height: 1; onClicked: nav.ShowScoreHelp() }
            }
        }

        Row {
            id: chips
            anchors.right: parent.right
            anchors.rightMargin: Theme.gapS
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.gap
            HeaderChip { objectName: "helpButtonTicket"; icon: "qrc:/lumeno/art/cup.svg"; value: nav.ticketsText; valueName: "tickets"; onTapped: nav.ShowTicketHelp() }
            HeaderChip { objectName: "helpButtonCoin"; icon: "qrc:/lumeno/art/coin.svg"; value: nav.coinsText; valueName: "coins"; onTapped: nav.ShowCoinHelp() }
        }
    }

    // The tabs.
    Rectangle {
        id: tabs
        objectName: "Tabs"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: Theme.barHeight
        color: Theme.night
        Rectangle { anchors.left: parent.left; anchors.right: parent.right; anchors.top: parent.top; height: 1; color: Theme.stroke }

        Row {
            anchors.fill: parent
            Tab { objectName: "Friends"; icon: "tab_friends"; label: nav.labels["Friends"] || "" }
            Tab { objectName: "Store"; icon: "tab_store"; label: nav.labels["Store"] || "" }
            Tab { objectName: "Lumeno"; icon: "tab_lumeno"; label: nav.labels["Lumeno"] || "" }
            Tab { objectName: "Profile"; icon: "tab_profile"; label: nav.labels["Profile"] || "" }
            Tab { objectName: "Prizes"; icon: "tab_prizes"; label: nav.labels["LeaderBoard"] || "" }
        }
    }

    // The help bubbles and the dimming layer behind them.
    Rectangle {
        id: fader
        objectName: "fader"
        anchors.fill: parent
        visible: nav.bubble !== ""
        color: Theme.scrim
        MouseArea { anchors.fill: parent; onClicked: nav.HideHelp() }
    }
    HelpBubble { objectName: "messageLeft"; side: "left"; shown: nav.bubble === "left" }
    HelpBubble { objectName: "messageCenter"; side: "center"; shown: nav.bubble === "center" }
    HelpBubble { objectName: "messageRight"; side: "right"; shown: nav.bubble === "right" }

    component HeaderChip: Rectangle {
        id: chip
        property string icon
        property string value
        property string valueName
        signal tapped()
        height: 32
        width: Math.max(64, chipRow.implicitWidth + Theme.gapM + 4)
        radius: 16
        color: chipArea.pressed ? Theme.surfaceRaised : Theme.surface
        border.color: Theme.stroke
        Row {
            id: chipRow
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 4
            spacing: Theme.gap
            Image { source: chip.icon; sourceSize: Qt.size(24, 24); width: 24; height: 24; anchors.verticalCenter: parent.verticalCenter }
            LText { objectName: chip.valueName; text: chip.value; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
            Rectangle {
                width: 14; height: 14; radius: 7
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.stroke
                LText { anchors.centerIn: parent; text: "?"; font.pixelSize: 10; font.bold: true }
            }
        }
        MouseArea { id: chipArea; anchors.fill: parent; onClicked: chip.tapped() }
    }

    component Tab: Item {
        id: tab
        property string icon
        property string label
        readonly property var tabOfPage: ({ "main_menu": "Lumeno", "friends": "Friends", "store": "Store",
                                             "profile": "Profile", "leaderboard": "Prizes" })
        readonly property bool current: tabOfPage[SharedResources.currentPage] === objectName
        width: bar.width / 5
        height: Theme.barHeight
        enabled: nav.lockedTabs.indexOf(objectName) < 0

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 6
            width: 52; height: 32; radius: 16
            color: tab.current ? Theme.surfaceRaised : "transparent"
            border.color: tab.current ? Theme.stroke : "transparent"
            Image {
                anchors.centerIn: parent
                source: "qrc:/lumeno/art/" + tab.icon + ".svg"
                sourceSize: Qt.size(24, 24)
                width: 24; height: 24
                opacity: tab.current ? 1 : 0.6
            }
        }
        LText {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            width: parent.width
            text: tab.label
            font.pixelSize: 11
            // A long label shrinks to the tab's width instead of losing its end.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 8
            leftPadding: 2
            rightPadding: 2
            font.bold: tab.current
            color: tab.current ? Theme.primary : Theme.textMuted
        }
        Rectangle {
            visible: tab.current
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            width: 24; height: 3; radius: 1.5
            color: Theme.primary
        }
        MouseArea { anchors.fill: parent; onClicked: nav.OpenTab(tab.objectName) }
    }

    component HelpBubble: Item {
        id: bubble
        property string side
        property bool shown
        // The header is mirrored in right-to-left languages; so are the bubbles.
        readonly property string place: !Lang.rtl ? side : side === "left" ? "right" : side === "right" ? "left" : side
        visible: shown
        y: Theme.headerHeight + Theme.gapS
        x: place === "left" ? Theme.gapM
           : place === "right" ? bar.width - width - Theme.gapM
           : (bar.width - width) / 2
        width: bar.width - 2 * Theme.gapXL
        height: bubbleText.implicitHeight + 2 * Theme.gapL

        // The pointer towards the button the bubble explains.
        Rectangle {
            width: 14; height: 14
            rotation: 45
            color: Theme.surfaceLight
            y: -6
            x: bubble.place === "left" ? Theme.gapXL
               : bubble.place === "right" ? bubble.width - Theme.gapXL - 14
               : Lang.rtl ? bubble.width / 2 - 60 : bubble.width / 2 + 50
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radius
            color: Theme.surfaceLight
            LText {
                id: bubbleText
                objectName: "txt" + bubble.objectName
                // The bar picks the alignment by language; keep the window's mirroring off it.
                LayoutMirroring.enabled: false
                anchors.fill: parent
                anchors.margins: Theme.gapL
                text: nav.bubbleText
                color: Theme.textDark
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                horizontalAlignment: nav.bubbleAlignRight ? Text.AlignRight : Text.AlignLeft
                verticalAlignment: Text.AlignVCenter
                lineHeight: 1.15
            }
        }
    }
}
