import QtQuick
import Lumeno.Shell
import Lumeno.Shell.Dialogs

// The toast: a pill near the bottom of the screen, above the bottom bar. Taps go through it.
Item {
    id: view
    objectName: "Toast"

    readonly property QtObject toast: DialogKit.toast

    anchors.fill: parent
    visible: toast.showing
    // The toast follows its own right-to-left switch (set for English and Persian texts).
    LayoutMirroring.enabled: toast.rtl
    LayoutMirroring.childrenInherit: true

    Rectangle {
        id: pill
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.barHeight + Theme.gapXL
        width: Math.min(parent.width - 2 * Theme.gapXL, label.implicitWidth + 2 * Theme.gapXL)
        height: label.implicitHeight + 2 * Theme.gapM
        radius: Math.min(height / 2, Theme.radiusL)
        color: "#F2221D52"
        border.width: 1
        border.color: Theme.stroke

        Item {
            anchors.fill: parent
            LText {
                id: label
                objectName: "Text"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, view.width - 4 * Theme.gapXL)
                text: view.toast.text
                wrapMode: Text.WordWrap
                elide: Text.ElideNone
                // Lines of a long toast line up on the reading side (mirrored in Persian).
                horizontalAlignment: lineCount > 1 ? Text.AlignLeft : Text.AlignHCenter
                font.pixelSize: Theme.fontBody
            }
        }
    }
}
