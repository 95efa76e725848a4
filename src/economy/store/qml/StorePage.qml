import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia
import Lumeno.Shell
import Lumeno.Match
import Lumeno.Economy

// The store: the catalogue as a grid of three columns; cups and the premium pass for coins, and
// free coins for a video, which plays full-screen with the interface hidden.
Item {
    id: page
    objectName: "StorePage"

    StoreListController {
        id: store
        onPlayRequested: player.play()
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }

    Item {
        objectName: "Canvas"
        anchors.fill: parent
        visible: store.interfaceVisible

        LText {
            id: title
            objectName: "Title"
            anchors.top: parent.top
            anchors.topMargin: Theme.headerHeight + Theme.gapM
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 2 * Theme.gapL
            text: Lang.text("Store")
            font.pixelSize: Theme.fontHeadline
            font.bold: true
        }

        GridView {
            id: grid
            objectName: "GridList"
            anchors.top: title.bottom
            anchors.topMargin: Theme.gapM
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.barHeight + Theme.gapS
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 2 * Theme.gapS
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            cellWidth: Math.floor(width / store.columns)
            cellHeight: 172
            model: store.rows
            delegate: StoreRow {
                width: grid.cellWidth
                height: grid.cellHeight
                onTapped: store.tapRow(index)
            }
        }

        BusyIndicatorRing {
            objectName: "loadingCircle"
            anchors.centerIn: parent
            visible: store.loading
        }
    }

    // The in-house video, in front of everything of the page while it plays.
    Rectangle {
        objectName: "VideoLayer"
        anchors.fill: parent
        z: 10
        visible: store.videoActive
        color: store.interfaceVisible ? "transparent" : "black"

        VideoOutput {
            id: videoOutput
            objectName: "VideoOutput"
            anchors.fill: parent
            fillMode: VideoOutput.PreserveAspectFit
        }
        MouseArea {
            // Taps do not reach the page behind the video.
            anchors.fill: parent
            enabled: !store.interfaceVisible
        }
    }

    MediaPlayer {
        id: player
        source: store.videoSource
        videoOutput: videoOutput
        onPlaybackStateChanged: {
            if (playbackState === MediaPlayer.PlayingState)
                store.VideoPlayerStarted()
        }
        // The player is stopped after its own notification has returned, never inside it.
        onMediaStatusChanged: {
            if (mediaStatus === MediaPlayer.EndOfMedia) {
                store.VideoPlayerFinished()
                Qt.callLater(player.stop)
            } else if (mediaStatus === MediaPlayer.InvalidMedia) {
                store.VideoPlayerError()
            }
        }
        onErrorOccurred: {
            store.VideoPlayerError()
            Qt.callLater(player.stop)
        }
    }

    ScrollHint { flickable: grid; parent: grid.parent }
}
