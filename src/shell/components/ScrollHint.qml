import QtQuick
import Lumeno.Shell

// Tells the player that a scrolling view holds more than it shows: a thin bar along its side
// while the content is taller than the view, and a fade over its lower edge while more lies
// below. Put it beside the view, in the same parent; it never takes taps.
Item {
    id: hint

    required property Flickable flickable
    readonly property bool overflowing: flickable.contentHeight > flickable.height + 1
    readonly property bool moreBelow: overflowing
        && flickable.contentY + flickable.height < flickable.contentHeight - 1

    x: flickable.x
    y: flickable.y
    width: flickable.width
    height: flickable.height
    visible: overflowing
    z: flickable.z + 1

    Rectangle {
        objectName: "ScrollBar"
        anchors.right: parent.right
        anchors.rightMargin: 3
        width: 4
        radius: 2
        color: Theme.textMuted
        opacity: 0.7
        y: hint.height * Math.max(0, Math.min(1, hint.flickable.visibleArea.yPosition))
        height: Math.max(24, hint.height * Math.min(1, hint.flickable.visibleArea.heightRatio))
    }

    Rectangle {
        objectName: "MoreBelow"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 28
        visible: hint.moreBelow
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Theme.backgroundBottom }
        }
    }
}
