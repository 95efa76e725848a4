import QtQuick
import Lumeno.Shell

// Shows the page router's scenes. Each new scene loads in the background into the loader that
// is not on screen; it replaces the old one (whose controller goes with it) only when the
// router allows the activation.
Item {
    id: host

    property int front: 0
    readonly property Item currentScene: front === 0 ? first.item : second.item

    function back() { return front === 0 ? second : first }
    function shown() { return front === 0 ? first : second }

    Connections {
        target: SharedResources
        function onSceneLoadRequested(url, sceneName) {
            const loader = host.back()
            loader.visible = false
            loader.sceneName = sceneName
            loader.source = ""
            loader.source = url
            host.report(loader)
        }
        function onSceneActivationAllowed() {
            const incoming = host.back()
            const outgoing = host.shown()
            incoming.visible = true
            outgoing.source = ""
            outgoing.visible = false
            host.front = 1 - host.front
            SharedResources.reportSceneActivated()
        }
    }

    function report(loader) {
        if (loader.status === Loader.Error) {
            // A scene that does not load shows the placeholder page instead of nothing.
            console.warn("scene " + loader.sceneName + " did not load; showing the placeholder")
            loader.source = Qt.resolvedUrl("PlaceholderPage.qml")
        } else if (loader.status === Loader.Ready) {
            SharedResources.reportSceneProgress(1.0)
            SharedResources.reportSceneReady()
        } else
            SharedResources.reportSceneProgress(loader.progress)
    }

    component SceneLoader: Loader {
        property string sceneName
        anchors.fill: parent
        asynchronous: true
        visible: false
        onProgressChanged: if (this === host.back()) host.report(this)
        onStatusChanged: if (this === host.back()) host.report(this)
        onLoaded: if (item && item.hasOwnProperty("sceneName")) item.sceneName = sceneName
    }

    SceneLoader { id: first }
    SceneLoader { id: second }
}
