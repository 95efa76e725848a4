import QtQuick
import QtQuick.Controls.Basic
import Lumeno.Shell

// One product: its picture, title and price on the normal or the premium card.
AbstractButton {
    id: row
    signal tapped()
    objectName: rowName
    onClicked: row.tapped()

    background: Image {
        objectName: "Background"
        anchors.fill: parent
        anchors.margins: Theme.gap
        source: premium ? "qrc:/ui/economy/store/premiumBg.svg" : "qrc:/ui/economy/store/normalBg.svg"
        sourceSize: Qt.size(width * 2, height * 2)
    }

    contentItem: Item {
        Image {
            objectName: "Item Image"
            anchors.top: parent.top
            anchors.topMargin: Theme.gapM
            anchors.horizontalCenter: parent.horizontalCenter
            width: 76; height: 76
            source: picture
            sourceSize: Qt.size(152, 152)
        }
        LText {
            objectName: "Item Title"
            anchors.bottom: priceBox.top
            anchors.bottomMargin: Theme.gap
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 2 * Theme.gapS
            text: title
            color: titleColor !== "" ? titleColor : Theme.text
            font.pixelSize: Theme.fontBody
            font.bold: true
        }
        Rectangle {
            id: priceBox
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.gapM
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 2 * Theme.gapM
            height: 28
            radius: 14
            color: premium ? "#FFF3C4" : Theme.primary
            LText {
                objectName: "Item Price"
                anchors.fill: parent
                anchors.leftMargin: Theme.gap
                anchors.rightMargin: Theme.gap
                text: price
                color: Theme.textDark
                font.pixelSize: Theme.fontCaption
                font.bold: true
            }
        }
    }
}
