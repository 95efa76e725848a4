import QtQuick
import Lumeno.Shell

// A status text with animated dots after it (before it in Persian). Set the text through
// `status.SetStatus(…)`.
Item {
    id: line

    readonly property alias status: controller
    property alias animate: controller.animate
    property alias font: statusText.font
    property color color: Theme.text

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    UpdatableStatus { id: controller }

    Row {
        id: row
        objectName: "holder"
        anchors.centerIn: parent
        layoutDirection: controller.dotsFirst ? Qt.RightToLeft : Qt.LeftToRight
        LayoutMirroring.enabled: false

        LText {
            id: statusText
            objectName: "status"
            text: controller.status
            color: line.color
        }
        LText {
            objectName: "loader"
            // Wide enough for three dots, so the status does not move while they change.
            width: controller.controlWidths ? implicitWidth : dotsWidth.width
            text: controller.loader
            font: statusText.font
            color: line.color
            horizontalAlignment: controller.dotsFirst ? Text.AlignRight : Text.AlignLeft
        }
    }

    TextMetrics { id: dotsWidth; font: statusText.font; text: "..." }
}
