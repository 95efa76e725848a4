import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The common look of a dialog: a scrim over the page that swallows taps and a rounded panel in
// the middle with an optional close button in its top corner. The view's content goes into the
// panel's column; `shown` follows the controller's `showing`.
Item {
    id: frame

    property bool shown: false
    property bool closeVisible: false
    property string closeGlyph: "close" // close or back
    // The back arrow sits on the leading side, the cross on the trailing one.
    readonly property bool closeLeading: closeGlyph === "back"
    property int panelWidth: Math.min(width - 2 * Theme.gapXL, 324)
    property color panelColor: Theme.surface
    property alias panel: panel
    default property alias content: column.data

    signal closePressed()
    signal scrimPressed()

    anchors.fill: parent
    visible: shown

    Rectangle {
        objectName: "Scrim"
        anchors.fill: parent
        color: Theme.scrim
        MouseArea {
            anchors.fill: parent
            onClicked: frame.scrimPressed()
        }
    }

    // A soft shadow under the panel.
    Rectangle {
        anchors.fill: panel
        anchors.topMargin: 6
        anchors.bottomMargin: -10
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        radius: Theme.radiusL + 4
        color: "#59080620"
    }

    Rectangle {
        id: panel
        objectName: "Panel"
        anchors.centerIn: parent
        width: frame.panelWidth
        height: column.implicitHeight + 2 * Theme.gapXL
        radius: Theme.radiusL
        color: frame.panelColor
        border.width: 1
        border.color: Theme.stroke

        // A light edge along the top, as if lit from above.
        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 1
            height: parent.radius * 2
            radius: parent.radius
            gradient: Gradient {
                GradientStop { position: 0; color: "#26FFFFFF" }
                GradientStop { position: 1; color: "#00FFFFFF" }
            }
        }

        MouseArea { anchors.fill: parent } // taps on the panel stay on the panel

        Column {
            id: column
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: Theme.gapXL
            spacing: Theme.gapL
        }

        DialogIconButton {
            objectName: "Button Close"
            anchors.top: parent.top
            anchors.right: frame.closeLeading ? undefined : parent.right
            anchors.left: frame.closeLeading ? parent.left : undefined
            anchors.margins: Theme.gapS
            glyph: frame.closeGlyph
            visible: frame.closeVisible
            onClicked: frame.closePressed()
        }
    }
}
