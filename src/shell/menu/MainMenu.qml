import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell
import Lumeno.Shell.Menu

// The "main_menu" page: the hub with the start button and the links, the game panel with one
// card per game, and the page's own menu with the support links. The header and the bottom
// bar above it belong to the shell's bar.
Rectangle {
    id: page
    objectName: "MainMenu"

    property string sceneName

    gradient: Gradient {
        GradientStop { position: 0; color: Theme.backgroundTop }
        GradientStop { position: 1; color: Theme.backgroundBottom }
    }

    MainMenuEventManager { id: mm }

    Image {
        anchors.fill: parent
        source: "qrc:/lumeno/art/menu/backdrop.svg"
        sourceSize: Qt.size(width, height)
        fillMode: Image.Stretch
    }

    // The hub: what the player sees with the game panel closed.
    Item {
        id: hub
        objectName: "Hub"
        anchors.fill: parent
        anchors.topMargin: Theme.headerHeight + Theme.gapL
        anchors.bottomMargin: Theme.barHeight + Theme.gapL
        visible: !mm.panelOpen

        Column {
            id: hubColumn
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            spacing: Theme.gapM
            width: parent.width - 2 * Theme.gapL

          // The picture gives way on a short window, so that the links stay above the bar.
          Item {
            id: heroBox
            readonly property real room: hub.height - title.height - activePlayersChip.height - spacer.height
                - playButton.height - links.height - 5 * hubColumn.spacing
            anchors.horizontalCenter: parent.horizontalCenter
            height: Math.max(96, Math.min(184, room))
            width: 220 * height / 184

            Image {
                id: hero
                source: "qrc:/lumeno/art/menu/hero.svg"
                sourceSize: Qt.size(220, 184)
                width: 220; height: 184
                scale: heroBox.height / 184
                transformOrigin: Item.TopLeft

                // Three players around the controller; a tap makes each one play.
                Mascot {
                    id: avatarOne
                    objectName: "avatarOneButton"
                    source: "qrc:/lumeno/art/menu/mascot_2.svg"
                    x: -62; y: 14
                    onTapped: { anim1Avatar1.restart(); anim2Avatar1.restart() }
                    SequentialAnimation {
                        id: anim1Avatar1
                        NumberAnimation { target: avatarOne; property: "lift"; to: -26; duration: 180; easing.type: Easing.OutQuad }
                        NumberAnimation { target: avatarOne; property: "lift"; to: 0; duration: 260; easing.type: Easing.OutBounce }
                    }
                    RotationAnimation { id: anim2Avatar1; target: avatarOne; from: 0; to: 360; duration: 440 }
                }
                Mascot {
                    id: avatarTwo
                    objectName: "avatarTwoButton"
                    source: "qrc:/lumeno/art/menu/mascot_5.svg"
                    x: hero.width - 6; y: 4
                    onTapped: animAvatar2.restart()
                    SequentialAnimation {
                        id: animAvatar2
                        loops: 2
                        NumberAnimation { target: avatarTwo; property: "rotation"; to: -14; duration: 90 }
                        NumberAnimation { target: avatarTwo; property: "rotation"; to: 14; duration: 120 }
                        NumberAnimation { target: avatarTwo; property: "rotation"; to: 0; duration: 90 }
                    }
                }
                Mascot {
                    id: avatarThree
                    objectName: "avatarThreeButton"
                    source: "qrc:/lumeno/art/menu/mascot_7.svg"
                    x: hero.width - 30; y: hero.height - 60
                    onTapped: animAvatar3.restart()
                    SequentialAnimation {
                        id: animAvatar3
                        NumberAnimation { target: avatarThree; property: "scale"; to: 1.35; duration: 150; easing.type: Easing.OutQuad }
                        NumberAnimation { target: avatarThree; property: "scale"; to: 1; duration: 300; easing.type: Easing.OutElastic }
                    }
                }
            }
          }

            LText {
                id: title
                width: parent.width
                text: Lang.text("Lumeno")
                font.pixelSize: Theme.fontDisplay
                font.bold: true
                color: Theme.text
            }

            Rectangle {
                id: activePlayersChip
                objectName: "activePlayersChip"
                anchors.horizontalCenter: parent.horizontalCenter
                height: 32
                width: onlineRow.implicitWidth + 2 * Theme.gapL
                radius: height / 2
                color: Theme.surface
                border.color: Theme.stroke
                Row {
                    id: onlineRow
                    anchors.centerIn: parent
                    spacing: Theme.gapS
                    Rectangle { width: 10; height: 10; radius: 5; color: Theme.success; anchors.verticalCenter: parent.verticalCenter }
                    LText {
                        objectName: "activePlayers"
                        text: mm.activeTexts["Total"] !== undefined ? mm.activeTexts["Total"] : Lang.number(0)
                        font.bold: true
                    }
                    LText { text: Lang.text("Players"); color: Theme.textMuted }
                }
            }

            Item { id: spacer; width: 1; height: Theme.gapS }

            LButton {
                id: playButton
                objectName: "PlayButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 220
                height: 56
                text: Lang.text("Start")
                font.pixelSize: Theme.fontTitle
                onClicked: mm.playPressed()
            }

            Row {
                id: links
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 0
                RoundLink { objectName: "leaderboardButton"; icon: "qrc:/lumeno/art/tab_prizes.svg"; label: Lang.text("LeaderBoard"); onTapped: mm.openLeaderboard() }
                RoundLink { objectName: "chatRoomButton"; icon: "qrc:/ui/social/chat_icon.svg"; label: Lang.text("ChatRoom"); onTapped: mm.openChatRoom() }
                RoundLink { objectName: "settingsButton"; glyph: "⚙"; label: Lang.text("Setting"); onTapped: mm.openSetting() }
                RoundLink { objectName: "menuButton"; glyph: "☰"; label: Lang.text("Lumeno"); onTapped: mm.menuPressed() }
            }
        }
    }

    // The game panel.
    Item {
        id: canvasGame
        objectName: "canvasGame"
        anchors.fill: parent
        anchors.topMargin: Theme.headerHeight
        anchors.bottomMargin: Theme.barHeight
        visible: mm.panelOpen

        Item {
            id: panelTop
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 52

            RoundButton {
                id: homeButton
                objectName: "homeButton"
                anchors.left: parent.left
                anchors.leftMargin: Theme.gapM
                anchors.verticalCenter: parent.verticalCenter
                width: 40; height: 40
                onClicked: mm.homePressed()
                background: Rectangle { radius: 20; color: homeButton.down ? Theme.stroke : Theme.surfaceRaised }
                contentItem: LText { text: Lang.rtl ? "→" : "←"; font.pixelSize: Theme.fontTitle; font.bold: true }
            }
            // Centred on the panel while it fits between the back button and the chips; on a
            // narrow window it keeps to that gap and shrinks instead of running under the chips.
            // The two sides swap in right-to-left, so the gap is taken from where they are.
            LText {
                objectName: "gamesTitle"
                readonly property real gapStart: Math.min(homeButton.x + homeButton.width, chips.x + chips.width) + Theme.gap
                readonly property real gapEnd: Math.max(homeButton.x, chips.x) - Theme.gap
                readonly property bool centred: Math.min(parent.width / 2 - gapStart, gapEnd - parent.width / 2)
                    >= implicitWidth / 2
                anchors.verticalCenter: parent.verticalCenter
                x: centred ? (parent.width - width) / 2 : gapStart
                width: centred ? implicitWidth : Math.max(0, gapEnd - gapStart)
                text: Lang.text("Start")
                font.pixelSize: Theme.fontTitle
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.fontBody
            }
            // The player's coins and cups over the cards.
            Row {
                id: chips
                objectName: "gamesChips"
                anchors.right: parent.right
                anchors.rightMargin: Theme.gapM
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.gapS
                Rectangle {
                    height: 30
                    width: coinsRow.implicitWidth + 2 * Theme.gapM
                    radius: 15
                    color: Theme.surface
                    border.color: Theme.stroke
                    Row {
                        id: coinsRow
                        anchors.centerIn: parent
                        spacing: Theme.gap
                        Image { source: "qrc:/lumeno/art/coin.svg"; sourceSize: Qt.size(20, 20); width: 20; height: 20 }
                        LText { objectName: "coins"; text: mm.coinsText; font.bold: true }
                    }
                }
                Rectangle {
                    height: 30
                    width: cupsRow.implicitWidth + 2 * Theme.gapM
                    radius: 15
                    color: Theme.surface
                    border.color: Theme.stroke
                    Row {
                        id: cupsRow
                        anchors.centerIn: parent
                        spacing: Theme.gap
                        Image { source: "qrc:/lumeno/art/cup.svg"; sourceSize: Qt.size(20, 20); width: 20; height: 20 }
                        LText { objectName: "coinsGameMenu"; text: mm.cupsText; font.bold: true }
                    }
                }
            }
        }

        GridView {
            id: grid
            objectName: "gameItems"
            anchors.top: panelTop.bottom
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            width: 2 * cellWidth
            cellWidth: Math.floor((page.width - 2 * Theme.gapM) / 2)
            cellHeight: 124
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: mm.cards.filter(c => c.shown)
            delegate: GameCard {
                width: grid.cellWidth
                height: grid.cellHeight
                card: modelData
                players: mm.activeTexts[modelData.key]
                onTapped: mm.openGame(modelData.key)
            }
        }
    }

    // The page's own menu: the support links.
    Rectangle {
        id: dialogMenuScrim
        anchors.fill: parent
        visible: mm.dialogMenuOpen
        color: Theme.scrim
        MouseArea { anchors.fill: parent; onClicked: mm.closeButton() }

        Rectangle {
            id: dialogMenu
            objectName: "DialogMenu"
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.gapXL
            height: menuColumn.implicitHeight + 2 * Theme.gapL
            radius: Theme.radiusL
            color: Theme.surface
            border.color: Theme.stroke
            MouseArea { anchors.fill: parent }

            Column {
                id: menuColumn
                anchors.centerIn: parent
                width: parent.width - 2 * Theme.gapL
                spacing: Theme.gapS
                LText { width: parent.width; text: Lang.text("Lumeno"); font.pixelSize: Theme.fontTitle; font.bold: true }
                Item { width: 1; height: Theme.gap }
                LButton { objectName: "newLumeno"; width: parent.width; kind: "secondary"; text: Lang.text("News"); onClicked: mm.openLumenoNews() }
                LButton { objectName: "supportEmail"; width: parent.width; kind: "secondary"; text: Lang.text("SupportEmail"); onClicked: mm.sendEmail() }
                LButton { objectName: "supportTelegram"; width: parent.width; kind: "secondary"; text: Lang.text("SupportTelegram"); onClicked: mm.openTelegramSupport() }
                LButton { objectName: "aboutUs"; width: parent.width; kind: "secondary"; text: Lang.text("AboutUs"); onClicked: mm.openAboutUs() }
                LButton { objectName: "closeButton"; width: parent.width; kind: "ghost"; text: Lang.text("Ok"); onClicked: mm.closeButton() }
            }
        }
    }

    // A round link button with a picture (or a glyph) and a caption.
    component RoundLink: Item {
        id: link
        property string icon
        property string glyph
        property string label
        signal tapped()
        width: Math.min(84, hubColumn.width / 4)
        height: 76
        Rectangle {
            id: disc
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48; height: 48; radius: 24
            color: linkArea.pressed ? Theme.stroke : Theme.surfaceRaised
            border.color: Theme.stroke
            Image {
                anchors.centerIn: parent
                visible: link.icon !== ""
                source: link.icon
                sourceSize: Qt.size(26, 26)
                width: 26; height: 26
            }
            LText {
                anchors.centerIn: parent
                visible: link.icon === ""
                text: link.glyph
                font.pixelSize: Theme.fontTitle
            }
        }
        LText {
            anchors.top: disc.bottom
            anchors.topMargin: Theme.gap
            width: parent.width
            text: link.label
            font.pixelSize: Theme.fontCaption
            // A long word shrinks to the link's width instead of losing its end.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9
            lineHeightMode: Text.FixedHeight
            lineHeight: Theme.fontCaption + 6
            color: Theme.textMuted
        }
        MouseArea { id: linkArea; anchors.fill: parent; onClicked: link.tapped() }
    }
}
